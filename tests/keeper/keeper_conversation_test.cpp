// SPDX-License-Identifier: GPL-3.0-or-later
// The keeper as a table of conversations: one bot named Keeper in "Clan Test",
// its users database seeded with the same regulars each time, events in and
// the lines and notices out.

#include "keeper_script.h"

#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace keeper_test;
using keeper::Entry;
using keeper::Keeper;
using keeper::KeeperConfig;
using keeper::SqliteUsersStore;

namespace {

// The operator flag as the keeper reads it from a user's flags; the test body passes it for the
// bot's own presence when a conversation's op is true.
constexpr qint32 kOp = Keeper::kOperatorFlag;
// The server's refusal text for a ban. Feeding it through Error makes the keeper fall back to a
// kick and remember that this channel refuses bans.
const QByteArray kRefused = Keeper::kBanRefused;

// Builds the seed rows written into every conversation's fresh store before Load. The ranks
// straddle the command thresholds the conversations probe: Bob (80) may use lockdown while Carol
// (70) is told she needs 80. Erin (50) may say, and Frank (20) may use find but not bans.
std::vector<Entry> Regulars() {
  std::vector<Entry> entries;
  // A plain ranked user: on neither list and with no reason. The two booleans are safelist then
  // shitlist, as the Mallory and spamok* rows below show.
  const auto ranked = [&](const char* name, int rank) { entries.push_back({name, rank, false, false, {}, "seed", 1}); };
  ranked("Alice", 100);
  ranked("Bob", 80);
  ranked("Carol", 70);
  ranked("Dan", 60);
  ranked("Erin", 50);
  ranked("Frank", 20);
  ranked("Gina", 10);
  ranked("Hank", 1);
  ranked("Spamfriend", 10);  // its own entry outweighs the spam* pattern
  // A name ending in * is a pattern. In ShitlistedUsersAreBannedOnSight, spam* catches SPAM_king
  // but not spa, and mallory is banned as Mallory, so matching ignores case.
  entries.push_back({"Mallory", 0, false, true, "Troll", "seed", 1});
  entries.push_back({"spam*", 0, false, true, "Spammer", "seed", 1});
  // A safelisted pattern outweighs the shitlisted spam* that also matches, so spamok1 joins
  // untouched while spam1 is banned.
  entries.push_back({"spamok*", 0, true, false, {}, "seed", 1});
  // On both lists at once: SafelistOutweighsShitlist shows the safelist wins. With rank 0 its
  // whispers still get no answer, as StrangersAreIgnored checks.
  entries.push_back({"Twofaced", 0, true, true, "x", "seed", 1});
  return entries;
}

// One parameterized case: a fresh keeper runs the standard prelude (logon, enter Clan Test, the
// bot's own presence), then these steps in order. State such as bans, lockdown, trigger, greeting
// and clan tickets carries from step to step.
struct Conversation {
  // Becomes the gtest case name through the instantiation's name generator, so it must be unique
  // and made only of letters, digits or underscores.
  std::string name;
  bool op;  // the bot holds operator status from its own entry in the channel
  std::vector<Step> steps;
  // Left empty except in the clan-rank conversations, where ClanRanked fills it.
  KeeperConfig config = {};
};

// gtest prints a parameter on failure; printing only the name keeps that output to one readable
// word instead of a dump of the struct's bytes.
void PrintTo(const Conversation& c, std::ostream* os) { *os << c.name; }

// Turns a mapping text into the config's clan ranks. Both the "Chieftain 90, Shaman 70" form and
// the "grunt=80" form are used below; value() is taken without a check.
KeeperConfig ClanRanked(const char* mapping) {
  KeeperConfig config;
  config.ClanRanks = keeper::ParseClanRanks(mapping, nullptr).value();
  return config;
}

// The bot's clan: the bot its chieftain; Frank (20) and Carol (70) have entries of their own.
const std::vector<std::pair<QByteArray, qint32>> kRoster{{"Keeper", 4}, {"Shammy", 3}, {"Carol", 3}, {"Gruntly", 2},
                                                         {"Frank", 2},  {"Peony", 1},  {"Newbie", 0}};

// The table of conversations. Each step's Gives is compared exactly and in order, and a step
// without Gives expects no actions at all. So a bare Joins("Frank") asserts that Frank is not
// removed, and a bare Talk asserts silence.
std::vector<Conversation> Conversations() {
  // Notes are compared only where given; Notes({}) asserts that no notice came yet. An example is
  // a ban, whose "done" notice waits for Leaves or Quiet. Clan tickets count up within one keeper,
  // #1 to #7 in the clan-commands conversation.
  return {
      {"StrangersAreIgnored",
       true,
       {Talk("Stranger", ".say hi"), Whisper("Stranger", ".help"), Talk("Stranger", ".whoami"),
        Whisper("Mallory", ".whoami"), Whisper("Twofaced", ".help")}},

      {"ShitlistedUsersAreBannedOnSight",
       true,
       {Joins("Mallory").Gives({"remove Mallory: /ban Mallory Troll"}).Notes({}),  // told once the server has taken it
        Joins("SPAM_king").Gives({"remove SPAM_king: /ban SPAM_king Spammer"}), Joins("Frank"), Joins("spa"),
        // Already on its way out: not asked twice.
        In("Mallory"), Leaves("Mallory").Notes({"done on-sight -> Mallory: banned (Troll)"}),
        Joins("mallory").Gives({"remove mallory: /ban mallory Troll"})}},

      {"SafelistOutweighsShitlist",
       true,
       {Joins("Twofaced"), Joins("spamok1"), Joins("Spamfriend"),
        Joins("spam1").Gives({"remove spam1: /ban spam1 Spammer"})}},

      {"UsersAlreadyThereGoWhenOperatorStatusComes",
       false,
       {In("Mallory"), In("Frank"), Joins("spam1"),
        Talk("Bob", ".kick Frank").Gives({"say: I am not a channel operator here."}),
        Flags("Keeper", kOp)
            .Gives({"remove Mallory: /ban Mallory Troll", "remove spam1: /ban spam1 Spammer"})
            .Notes({"done on-sight: channel operator in Clan Test"}),
        Flags("Keeper", 0).Notes({"done on-sight: no longer a channel operator in Clan Test"}),
        Joins("spam2").Notes({})}},

      {"OwnEntryInTheListGivesOperatorStatus",
       false,
       {In("Mallory"), In("Keeper", kOp).Gives({"remove Mallory: /ban Mallory Troll"}),
        Joins("spam9").Gives({"remove spam9: /ban spam9 Spammer"})}},

      {"DiabloCharacterCountsAsItsAccount",
       true,
       {// A character named after a ranked user is its account, and Mallory is shitlisted.
        Joins("Alice*Mallory").Gives({"remove Alice*Mallory: /ban *Mallory Troll"}), Whisper("Alice*Nobody", ".say hi"),
        Whisper("Zed*Bob", ".whoami").Gives({"say: /w *Bob You are *Bob, rank 80."}),
        Talk("Bob", ".kick Alice*Nobody").Gives({"say: Alice*Nobody is not here."}), In("Bob*Nobody"),
        Talk("Bob", ".kick *Nobody").Gives({"remove Bob*Nobody: /kick *Nobody"})}},

      {"GatewaySuffixIsAnotherName",
       true,
       {Whisper("Alice@Azeroth", ".say hi"), Joins("Mallory@Azeroth"),
        Joins("spam@Azeroth").Gives({"remove spam@Azeroth: /ban spam@Azeroth Spammer"})}},

      {"LockdownRemovesUnrankedJoiners",
       true,
       {In("Idler"), Talk("Bob", ".lockdown on").Gives({"say: Lockdown on."}).Notes({"done Bob: lockdown on"}),
        Joins("Stranger").Gives({"remove Stranger: /ban Stranger Lockdown"}), Joins("Frank"), Joins("spamok2"),
        Whisper("Carol", ".lockdown off").Gives({"say: /w Carol You need rank 80 for lockdown."}),
        Whisper("Bob", ".lockdown off").Gives({"say: /w Bob Lockdown off."}), Joins("Other")}},

      {"LockdownWithoutOperatorStatusSaysSo",
       false,
       {Owner(".lockdown on")
            .IsCommand(true)
            .Notes({"done owner: lockdown on", "answer owner: Lockdown on. I am not a channel operator here."}),
        Joins("Stranger")}},

      {"GreetingsFillInUserAndChannel",
       false,
       {Owner(".greet Hello %user, welcome to %channel!")
            .IsCommand(true)
            .Notes({"done owner: greeting: Hello %user, welcome to %channel!",
                    "answer owner: Greeting on: Hello %user, welcome to %channel!"}),
        Joins("Frank").Gives({"say: Hello Frank, welcome to Clan Test!"}),
        Joins("Stranger").Gives({"say: Hello Stranger, welcome to Clan Test!"}),
        In("Idler"),  // already there: not greeted
        Talk("Bob", ".greet off").Gives({"say: Greeting off."}), Joins("Gina"),
        Talk("Bob", ".greet on").Gives({"say: Greeting on: Hello %user, welcome to %channel!"}),
        Talk("Bob", ".greet /kick %user").Gives({"say: A greeting cannot be a server command."}),
        Talk("Bob", ".greet /w %user Hi").Gives({"say: Greeting on: /w %user Hi"}),
        Joins("Hank").Gives({"say: /w Hank Hi"})}},

      {"RemovedUsersAreNotGreeted",
       true,
       {Owner(".greet Hi %user").IsCommand(true), Joins("Mallory").Gives({"remove Mallory: /ban Mallory Troll"}),
        Joins("Erin").Gives({"say: Hi Erin"})}},

      {"MailWaitsForItsRecipient",
       false,
       {Whisper("Gina", ".mail Frank see you at 9").Gives({"say: /w Gina Mail for Frank saved."}),
        Talk("Frank", ".mail Gina hello").Gives({"say: Mail for Gina saved."}),
        Owner(".mail Erin from the owner").IsCommand(true),
        Joins("frank").Gives({"say: /w frank Mail from Gina: see you at 9"}), Leaves("frank"), Joins("Frank"),
        // A whisper is a sighting too, and a Diablo II character gets its account's mail.
        Whisper("Sorc*Gina", "hi").Gives({"say: /w *Gina Mail from Frank: hello"}),
        Joins("Erin").Gives({"say: /w Erin Mail from owner: from the owner"}),
        Talk("Gina", ".mail Frank").Gives({"say: Usage: mail NAME TEXT"})}},

      {"RefusedBanBecomesAKick",
       true,
       {In("Idler"), Joins("Mallory").Gives({"remove Mallory: /ban Mallory Troll"}),
        Joins("spam1").Gives({"remove spam1: /ban spam1 Spammer"}),
        Error(kRefused)
            .Gives({"remove Mallory: /kick Mallory Troll"})
            .Notes({"done on-sight -> Mallory: ban refused by the server; kicked instead (Troll)"}),
        Error(kRefused).Gives({"remove spam1: /kick spam1 Spammer"}),
        // From now on this channel gets kicks at once.
        Joins("spam2").Gives({"remove spam2: /kick spam2 Spammer"}),
        Talk("Bob", ".kick spam2").Gives({"remove spam2: /kick spam2"}), Error("That user is not logged on."),
        Error(kRefused)}},

      {"RefusedBanAskedByAUserIsTheirKick",
       true,
       {In("Idler"), Talk("Bob", ".ban Idler go").Gives({"remove Idler: /ban Idler go"}),
        Error(kRefused)
            .Gives({"remove Idler: /kick Idler go"})
            .Notes({"done Bob -> Idler: ban refused by the server; kicked instead (go)"}),
        Leaves("Idler"),
        // The ban is still the keeper's: back in, out again.
        Joins("Idler").Gives({"remove Idler: /kick Idler go"})}},

      {"BannedUserEvadingIsBannedAgain",
       true,
       {In("Flooder"), Talk("Bob", ".ban Flooder flooding").Gives({"remove Flooder: /ban Flooder flooding"}).Notes({}),
        Leaves("Flooder").Notes({"done Bob -> Flooder: banned (flooding)"}),
        // The channel emptied and the server forgot its ban; the bot came back.
        Enter("Clan Test"), In("Keeper", kOp), Joins("Flooder").Gives({"remove Flooder: /ban Flooder flooding"}),
        Leaves("Flooder"), Talk("Bob", ".unban Flooder").Gives({"command: /unban Flooder"}),
        Quiet().Gives({"say: Flooder is unbanned."}), Joins("Flooder"),
        // A ban in one channel is not a ban in another.
        Talk("Bob", ".ban Absent").Gives({"say: Absent is banned here and will be removed on sight."}),
        Enter("Other Channel"), In("Keeper", kOp), Joins("Absent")}},

      {"OwnerLinesAreCommandsOrChat",
       true,
       {In("Bob"), Owner("hello there").IsCommand(false), Owner(". hi").IsCommand(false),
        Owner(".kcik Bob").IsCommand(true).Gives({}).Notes({"answer owner: No such command: kcik. Type .help"}),
        Talk("Bob", ".bogus"), Whisper("Bob", ".bogus"), Owner("/kick Bob").IsCommand(false),
        Owner(".whoami").IsCommand(true).Notes({"answer owner: You are the owner: every command is yours."}),
        // The owner outranks everyone.
        Owner(".kick Bob").IsCommand(true).Gives({"remove Bob: /kick Bob"}).Notes({"done owner -> Bob: kicked"}),
        Owner(".add Alice 100")
            .IsCommand(true)
            .Notes({"answer owner: Alice has rank 100.", "done owner -> Alice: rank 100 given"}),
        Owner(".trigger !").IsCommand(true).Notes({"done owner: trigger: !", "answer owner: The trigger is ! now."}),
        Owner(".say hi").IsCommand(false), Owner("!say hi").IsCommand(true).Gives({"say: hi"}),
        Talk("Bob", "!whoami").Gives({"say: You are Bob, rank 80."}),
        Owner("!bogus").IsCommand(true).Notes({"answer owner: No such command: bogus. Type !help"}),
        Owner("!trigger /")
            .IsCommand(true)
            .Notes({"answer owner: Usage: trigger X (up to 8 characters, not starting with /)"})}},

      {"NobodyActsOnTheirEqualsOrBetters",
       true,
       {In("Bob"), In("Carol"), In("Dan"), In("spamok1"),
        Talk("Carol", ".kick Bob").Gives({"say: You cannot act on Bob: rank 80 is not below yours."}),
        Talk("Carol", ".ban Carol").Gives({"say: You cannot act on Carol: rank 70 is not below yours."}),
        Talk("Bob", ".add Frank 80").Gives({"say: You cannot give rank 80: it is not below yours."}),
        Talk("Bob", ".add Frank 79").Gives({"say: Frank has rank 79."}),
        Talk("Bob", ".add Alice 5").Gives({"say: You cannot act on Alice: rank 100 is not below yours."}),
        Talk("Carol", ".shitadd Bob").Gives({"say: You cannot act on Bob: rank 80 is not below yours."}),
        Talk("Bob", ".kick spamok1").Gives({"say: spamok1 is safelisted."}),
        Talk("Bob", ".kick Keeper").Gives({"say: I will not remove myself."}),
        Talk("Bob", ".kick Dan being rude").Gives({"remove Dan: /kick Dan being rude"}),
        Talk("Bob", ".rem Carol").Gives({"say: Carol is off the list."}), Talk("Carol", ".whoami")}},

      {"ShitlistAndSafelistCommands",
       true,
       {In("Troll1"), In("troll2"), In("Frank"), In("trollop"),
        Talk("Bob", ".safeadd trollop").Gives({"say: trollop is on the safelist."}),
        Talk("Carol", ".shitadd troll* trolling")
            .Gives({"remove Troll1: /ban Troll1 trolling", "remove troll2: /ban troll2 trolling",
                    "say: troll* is on the shitlist. Removing 2."}),
        Talk("Carol", ".find troll*")
            .Gives({"say: Found: trollop (rank 0, safelist), troll* (rank 0, shitlist: trolling)"}),
        Talk("Frank", ".find Troll3").Gives({"say: Found: troll* (rank 0, shitlist: trolling)"}),
        Talk("Frank", ".find nobody").Gives({"say: No entries match nobody."}),
        Talk("Carol", ".shitdel troll*").Gives({"say: troll* is off the shitlist."}), Joins("Troll3"),
        Talk("Carol", ".shitdel troll*").Gives({"say: troll* is not on the shitlist."}),
        Talk("Carol", ".safedel trollop").Gives({"say: trollop is off the safelist."}),
        Talk("Carol", ".find trollop").Gives({"say: No entries match trollop."})}},

      {"BansAndUnbansAreToldOnceTheServerHasAnswered",
       true,
       {In("Idler"), In("Lurker"), Talk("Bob", ".ban Idler go").Gives({"remove Idler: /ban Idler go"}).Notes({}),
        Leaves("Idler").Notes({"done Bob -> Idler: banned (go)"}),
        Owner(".ban Lurker").IsCommand(true).Gives({"remove Lurker: /ban Lurker"}).Notes({}),
        Quiet().Notes({"done owner -> Lurker: banned"}),  // the server said nothing against it
        Owner(".unban Idler").Gives({"command: /unban Idler"}).Notes({}),
        Error("You are not a channel operator.")
            .Notes({"refused owner -> Idler: unban refused by the server: You are not a channel operator."}),
        Quiet().Notes({}), Talk("Bob", ".unban Idler").Gives({"command: /unban Idler"}),
        Quiet().Gives({"say: Idler is unbanned."}).Notes({"done Bob -> Idler: unbanned"}),
        // An error with no ban or unban waiting is nobody's.
        Error("You are not a channel operator.").Notes({})}},

      {"KeptBansAreListedAndLiftedByName",
       true,
       {In("Flooder"), Talk("Bob", ".ban Flooder flooding").Gives({"remove Flooder: /ban Flooder flooding"}),
        Leaves("Flooder"),
        Talk("Bob", ".ban Absent").Gives({"say: Absent is banned here and will be removed on sight."}),
        Talk("Frank", ".bans").Gives({"say: You need rank 70 for bans."}),
        Talk("Carol", ".bans").Gives({"say: Bans kept for Clan Test: 2.", "say: Absent, Flooder (flooding)"}),
        Whisper("Carol", ".bans Other Channel").Gives({"say: /w Carol No bans kept for Other Channel."}),
        // Bob (80) made the ban: Carol (70) cannot lift it.
        Talk("Carol", ".unban Absent").Gives({"say: The ban of Absent was made by a higher rank than yours."}),
        // From another channel, the ban kept for the first is lifted by name.
        Enter("Other Channel"), In("Keeper", kOp),
        Owner(".unban Flooder Clan Test")
            .IsCommand(true)
            .Gives({})
            .Notes({"answer owner: Ban of Flooder in Clan Test forgotten.",
                    "done owner -> Flooder: ban forgotten in Clan Test"}),
        Owner(".bans clan test").Notes({"answer owner: Bans kept for clan test: 1.", "answer owner: Absent"}),
        Owner(".unban Nobody Clan Test").Notes({"answer owner: Nobody is not banned in Clan Test."}),
        Enter("Clan Test"), In("Keeper", kOp), Joins("Flooder"),
        Joins("Absent").Gives({"remove Absent: /ban Absent Banned"})}},

      {"ClanRanksStandForKeeperRanks",
       false,
       {Clan("Tst", 4).Gives({"clan members"}), Roster(kRoster), In("Shammy"),
        Whisper("Shammy", ".whoami").Gives({"say: /w Shammy You are Shammy, rank 70 from clan rank Shaman."}),
        Talk("Shammy", ".say hi").Gives({"say: hi"}),
        Talk("Gruntly", ".say hi").Gives({"say: You need rank 50 for say."}),
        // An entry of their own decides alone: Frank's 20 outweighs a Grunt's 40.
        Talk("Frank", ".whoami").Gives({"say: You are Frank, rank 20."}),
        Talk("Carol", ".find Shammy").Gives({"say: Shammy (rank 70 from clan rank Shaman)"}),
        Talk("Newbie", ".whoami"),  // initiates are not mapped
        Talk("Bob", ".add Gruntly 5").Gives({"say: Gruntly has rank 5."}),
        Talk("Gruntly", ".whoami").Gives({"say: You are Gruntly, rank 5."}), MemberGone("Shammy"),
        Talk("Shammy", ".say hi")},
       ClanRanked("Chieftain 90, Shaman 70, Grunt 40, Peon 20")},

      {"ClanRanksAreOffByDefault",
       false,
       {Clan("Tst", 4).Gives({"clan members"}), Roster(kRoster), Whisper("Shammy", ".whoami"),
        Talk("Gruntly", ".help")}},

      {"ClanRankOutweighsAShitlistOfLowerAuthor",
       true,
       {Clan("Tst", 4).Gives({"clan members"}), Roster(kRoster),
        Talk("Carol", ".shitadd grunt* pest").Gives({"say: grunt* is on the shitlist."}),
        // Carol (70) is no match for a Grunt mapped to 80; a lone stranger is.
        Joins("Gruntly").Gives({}), Joins("Gruntling").Gives({"remove Gruntling: /ban Gruntling pest"})},
       ClanRanked("grunt=80")},

      {"ClanCommandsGoToTheServerAndAnswerItsResult",
       false,
       {Clan("Tst", 4).Gives({"clan members"}),
        Roster(kRoster),
        Talk("Frank", ".members")
            .Gives({"say: Clan Tst: 7 members. Chieftain: Keeper. Shaman: Shammy, Carol. Grunt: Gruntly, Frank. "
                    "Peon: Peony. Initiate: Newbie."}),
        Talk("Alice", ".promote gruntly").Gives({"clan rank Gruntly 3 #1"}).Notes({}),
        ClanAnswer(1, "Success", "Done.")
            .Gives({"say: Gruntly is a Shaman now."})
            .Notes({"done Alice -> Gruntly: clan: promoted to Shaman"}),
        Talk("Alice", ".demote Frank").Gives({"clan rank Frank 1 #2"}),
        ClanAnswer(2, "NotAuthorized", "Your rank in the clan does not allow it.")
            .Gives({"say: Could not demote Frank: Your rank in the clan does not allow it."}),
        Whisper("Alice", ".clankick Peony").Gives({"clan remove Peony #3"}),
        ClanAnswer(3, "Success", "Done.").Gives({"say: /w Alice Peony is out of the clan."}),
        MemberGone("Peony"),
        Event("roster update", [](Keeper& k) { return k.ClanMember("Gruntly", 3); }),
        Talk("Frank", ".members")
            .Gives({"say: Clan Tst: 6 members. Chieftain: Keeper. Shaman: Shammy, Carol, Gruntly. Grunt: Frank. "
                    "Initiate: Newbie."}),
        Talk("Carol", ".invite Stranger").Gives({"clan invite Stranger #4"}),
        ClanAnswer(4, "Declined", "The invitation was declined.")
            .Gives({"say: Could not invite Stranger: The invitation was declined."}),
        Talk("Carol", ".invite frank").Gives({"say: Frank is already in the clan."}),
        Talk("Frank", ".motd").Gives({"clan motd read #5"}),
        ClanMotd(5, "Raid at nine").Gives({"say: Clan message of the day: Raid at nine"}),
        Talk("Frank", ".motd Raid at ten").Gives({"say: You need rank 70 to set the message of the day."}),
        Talk("Carol", ".motd Raid at ten").Gives({"clan motd set Raid at ten #6"}),
        ClanAnswer(6, "Success", "Done.").Gives({"say: The clan's message of the day is set."}),
        ClanAnswer(6, "Success", "Done.").Gives({}),  // answered once
        Owner(".invite Someone").Gives({"clan invite Someone #7"}),
        Disconnect().Notes({"refused owner -> Someone: clan: no answer came before the connection closed"}),
        ClanAnswer(7, "Success", "Done.").Gives({})},
       ClanRanked("Chieftain 90, Shaman 70, Grunt 40, Peon 20")},

      {"ClanCommandsRefuseWhatNeitherAskerNorBotMayDo",
       false,
       {Owner(".members").Notes({"answer owner: I am not in a clan.", "refused owner: members: I am not in a clan."}),
        Clan("Tst", 3).Gives({"clan members"}),
        Talk("Alice", ".promote Peony").Gives({"say: The clan's members have not come from the server yet."}),
        Roster({{"Chief", 4}, {"Keeper", 3}, {"Shammy", 3}, {"Carol", 3}, {"Gruntly", 2}, {"Peony", 1}}),
        Talk("Gina", ".members").Gives({"say: You need rank 20 for members."}),
        Talk("Carol", ".promote Peony").Gives({"say: You need rank 90 for promote."}),
        // Shammy (a Shaman, 90) acts on no Shaman, and makes none.
        Talk("Shammy", ".demote Carol").Gives({"say: You cannot demote Carol: clan rank Shaman is not below yours."}),
        Talk("Shammy", ".clankick Carol").Gives({"say: You cannot remove Carol: clan rank Shaman is not below yours."}),
        Talk("Shammy", ".promote Gruntly")
            .Gives({"say: You cannot make Gruntly a Shaman: it is not below your clan rank."}),
        Talk("Shammy", ".demote Gruntly").Gives({"clan rank Gruntly 1 #1"}),
        Talk("Shammy", ".demote Peony").Gives({"say: Peony is a Peon: there is no lower rank to give."}),
        // Keeper ranks count as well: Alice (100) outranks Shammy (90).
        Talk("Shammy", ".clankick Alice").Gives({"say: Alice is not in the clan."}),
        Talk("Bob", ".clankick Keeper").Gives({"say: You need rank 90 for clankick."}),
        Talk("Alice", ".clankick Keeper").Gives({"say: I will not remove myself."}),
        // The bot, a Shaman, gives only ranks below its own, and moves no Shaman.
        Talk("Alice", ".promote Gruntly")
            .Gives({"say: I cannot make Gruntly a Shaman: the server gives only ranks below mine (Shaman)."}),
        Talk("Alice", ".clankick Carol").Gives({"say: I cannot remove Carol: clan rank Shaman is not below mine."}),
        Talk("Alice", ".promote Peony").Gives({"clan rank Peony 2 #2"}), MyClanRank(2),
        Talk("Alice", ".invite Stranger").Gives({"say: My clan rank (Grunt) is too low for invite."}),
        Talk("Alice", ".motd").Gives({"clan motd read #3"})},
       ClanRanked("Shaman 90, Grunt 40, Peon 20")},
      {"SayAndHelp",
       true,
       {Talk("Erin", ".say hello all").Gives({"say: hello all"}).Notes({"done Erin: said: hello all"}),
        Talk("Erin", ".say /ban Alice").Gives({"say: say cannot send server commands."}),
        Talk("Erin", ".say /me waves").Gives({"say: /me waves"}),
        Whisper("Gina", ".help").Gives({"say: /w Gina Commands: whoami, mail, help. Try help COMMAND."}),
        Whisper("Hank", ".HELP ban")
            .Gives({"say: /w Hank Usage: .ban NAME [REASON] (rank 70): bans NAME (kicks where the ban is refused) "
                    "and keeps the ban."}),
        Emote("Alice", ".say emotes carry no commands")}},
  };
}

// Parameterized over Conversations(); each instance gets its own keeper and database.
class KeeperConversation : public ::testing::TestWithParam<Conversation> {};

// Builds a keeper over a store seeded only with Regulars, then replays the prelude and the
// conversation's steps through RunStep.
TEST_P(KeeperConversation, GivesTheScriptedLines) {
  const Conversation& conversation = GetParam();
  // Declared first so it is destroyed last: the keeper goes before the store it references, and
  // the store before its directory is removed.
  QTemporaryDir dir;
  QString error;
  auto store = SqliteUsersStore::Open(dir.filePath("users.db"), SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  // On failure Open leaves its reason in error, which is printed with the assertion.
  ASSERT_TRUE(store) << error.toStdString();
  // Seeded before Load, so Load reads these rows; a failed write stops the case before any step
  // runs.
  for (const Entry& entry : Regulars()) ASSERT_TRUE(store->PutEntry(entry, &error)) << error.toStdString();
  // The clock below returns a value 1000 higher on every call, the first being now + 1000. Times
  // the keeper records therefore strictly increase within a conversation.
  qint64 now = 1'700'000'000'000;
  // The clock lambda captures now by reference; now is declared before keeper and so outlives it.
  Keeper keeper(*store, conversation.config, [&now] { return now += 1000; });
  // Load must succeed before any event is fed, or the steps would run against an unloaded keeper.
  ASSERT_TRUE(keeper.Load(&error)) << error.toStdString();

  // The prelude steps carry no Gives, so they also assert that logon, entering the channel and the
  // bot's own presence give no actions.
  std::vector<Step> steps{Logon("Keeper"), Enter("Clan Test"), In("Keeper", conversation.op ? kOp : 0)};
  steps.insert(steps.end(), conversation.steps.begin(), conversation.steps.end());
  // RunStep checks with EXPECT, so a mismatch marks the case failed but later steps still run.
  // Each failure carries its step's label through SCOPED_TRACE.
  for (const Step& step : steps) RunStep(step, keeper);
}

// Uses each conversation's name as the test's suffix, for example
// Keeper/KeeperConversation.SayAndHelp.
INSTANTIATE_TEST_SUITE_P(Keeper, KeeperConversation, ::testing::ValuesIn(Conversations()),
                         [](const auto& info) { return info.param.name; });

// Each command against an asker one rank short of it, and one who has it.
struct Gate {
  // A whole command line starting with the default one-character trigger "."; the command word is
  // cut from it in the test body.
  const char* line;
  // The lowest rank the command accepts: the asker Low gets rank - 1 and High gets exactly rank.
  int rank;
};

// Prints the command line so a failing instance names its command.
void PrintTo(const Gate& g, std::ostream* os) { *os << g.line; }

// Parameterized over the Gate list below, one instance per command.
class CommandRank : public ::testing::TestWithParam<Gate> {};

// Stores three entries, Low one rank short, High at the threshold and Target at rank 0. It then
// checks that Low is refused by name and High is not refused.
TEST_P(CommandRank, RefusedBelowItsRankAndObeyedAtIt) {
  const Gate gate = GetParam();
  QTemporaryDir dir;
  QString error;
  auto store = SqliteUsersStore::Open(dir.filePath("users.db"), SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  ASSERT_TRUE(store);
  // For a threshold of 1, Low gets rank 0 and is a stranger rather than an under-ranked user.
  ASSERT_TRUE(store->PutEntry({"Low", gate.rank - 1, false, false, {}, {}, 0}, &error));
  ASSERT_TRUE(store->PutEntry({"High", gate.rank, false, false, {}, {}, 0}, &error));
  ASSERT_TRUE(store->PutEntry({"Target", 0, false, false, {}, {}, 0}, &error));
  // Default config and a constant clock, since none of these commands depends on time passing.
  Keeper keeper(*store, {}, [] { return qint64(1); });
  ASSERT_TRUE(keeper.Load(&error));
  keeper.LoggedOnAs("Keeper");
  keeper.JoinedChannel("Clan Test");
  // The bot holds operator status so kick and ban commands can act, and Target is present so
  // ".kick Target" has someone to remove.
  keeper.UserInChannel("Keeper", kOp);
  keeper.UserInChannel("Target", 0);

  // mid(1) drops the trigger and the first space-separated word is the command: ".add Target 5"
  // gives "add". The expected refusal is then "/w Low You need rank 80 for add.", whispered
  // because the command was whispered.
  const QByteArray word = QByteArray(gate.line).mid(1).split(' ').first();
  const QByteArray refusal = "/w Low You need rank " + QByteArray::number(gate.rank) + " for " + word + ".";
  const keeper::Output low = keeper.WhisperFromUser("Low", gate.line);
  // Only thresholds above 1 leave Low with a known rank; for .whoami and .help Low has rank 0 and
  // must get no answer at all.
  if (gate.rank > 1) {
    ASSERT_EQ(low.Actions.size(), 1u);
    EXPECT_EQ(low.Actions[0].Line, refusal);
  } else {
    EXPECT_TRUE(low.Actions.empty()) << "rank 0 is a stranger";
  }
  // Only that the rank gate was passed is checked. High's answer may be anything else, for example
  // a clan command answered without any clan, since this keeper joined none.
  const keeper::Output high = keeper.WhisperFromUser("High", gate.line);
  ASSERT_FALSE(high.Actions.empty());
  // Streams the offending line so a failure shows which action carried the refusal.
  for (const keeper::Action& a : high.Actions) EXPECT_FALSE(a.Line.contains("You need rank")) << a.Line.constData();
}

// The thresholds must agree with the keeper's command table and with the conversations. Examples
// are bans at 70 (Frank at 20 is refused) and promote, demote and clankick at 90.
INSTANTIATE_TEST_SUITE_P(Keeper, CommandRank,
                         ::testing::Values(Gate{".say hi", 50}, Gate{".kick Target", 60}, Gate{".ban Target", 70},
                                           Gate{".unban Target", 70}, Gate{".bans", 70}, Gate{".add Target 5", 80},
                                           Gate{".rem Target", 80}, Gate{".find T*", 20}, Gate{".whoami", 1},
                                           Gate{".shitadd Target", 70}, Gate{".shitdel Target", 70},
                                           Gate{".safeadd Target", 70}, Gate{".safedel Target", 70},
                                           Gate{".lockdown on", 80}, Gate{".greet on", 80}, Gate{".mail Target hi", 10},
                                           Gate{".trigger !", 100}, Gate{".help", 1}, Gate{".members", 20},
                                           Gate{".motd", 20}, Gate{".invite Target", 70}, Gate{".promote Target", 90},
                                           Gate{".demote Target", 90}, Gate{".clankick Target", 90}));

}  // namespace

// A reason, a mail or a name holding a NUL or a line break (a database edited
// by other means, a server that sends such a name) still gives one line each:
// those bytes become spaces, and nothing else of the line changes.
TEST(KeeperLines, TextFromTheDatabaseOrServerNeverBreaksALine) {
  // A fresh store with one ranked user, one shitlisted user whose reason holds control bytes, and
  // one stored mail with line breaks in its sender and text.
  QTemporaryDir dir;
  QString error;
  auto store = SqliteUsersStore::Open(dir.filePath("users.db"), SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  ASSERT_TRUE(store) << error.toStdString();
  ASSERT_TRUE(store->PutEntry({"Alice", 100, false, false, {}, {}, 0}, &error));
  // The explicit length 16 keeps the embedded NUL and the trailing x: 5 + 2 + 7 + 1 + 1 bytes.
  // Without it the constructor would stop at the NUL. Each of \r, \n and NUL becomes one space,
  // giving "Troll  /say hi x".
  ASSERT_TRUE(store->PutEntry({"Mallory", 0, false, true, QByteArray("Troll\r\n/say hi\0x", 16), {}, 0}, &error));
  // Bob is the recipient and "Ali\nce" the sender, as the expected "Mail from Ali ce" shows.
  keeper::Mail mail{0, "Bob", "Ali\nce", "see you\r\nat\nnine", 0};
  ASSERT_TRUE(store->AddMail(&mail, &error));
  // The greeting "Hi %user" makes every joiner produce a greeting line, so names from the server
  // reach a chat line too.
  Keeper keeper(*store, {".", "Hi %user"}, [] { return qint64(1); });
  ASSERT_TRUE(keeper.Load(&error)) << error.toStdString();
  keeper.LoggedOnAs("Keeper");
  keeper.JoinedChannel("Clan Test");
  // The bot holds operator status so Mallory's join produces a ban line to inspect.
  keeper.UserInChannel("Keeper", kOp);

  // Renders every action of an output in order, so the whole list can be compared at once.
  const auto lines = [](const keeper::Output& out) {
    QByteArrayList all;
    for (const keeper::Action& a : out.Actions) all << Render(a);
    return all;
  };
  // The shitlist reason read back from the database stays within one ban line.
  EXPECT_EQ(lines(keeper.UserJoins("Mallory", 0)), QByteArrayList{"remove Mallory: /ban Mallory Troll  /say hi x"});
  // Mail is delivered before the greeting and both are checked in that order. The \r\n in the mail
  // text becomes two spaces and the lone \n one space.
  EXPECT_EQ(lines(keeper.UserJoins("Bob", 0)),
            (QByteArrayList{"say: /w Bob Mail from Ali ce: see you  at nine", "say: Hi Bob"}));
  // A joiner's name from the server with a line break is greeted as one line, the break becoming a
  // space.
  EXPECT_EQ(lines(keeper.UserJoins("Eve\nil", 0)), QByteArrayList{"say: Hi Eve il"});
  // The same reason shown through find gets the same replacement, so listing an entry cannot
  // inject a line either.
  EXPECT_EQ(lines(keeper.UserTalk("Alice", ".find Mallory")),
            QByteArrayList{"say: Found: Mallory (rank 0, shitlist: Troll  /say hi x)"});
}

// A name no server gives (empty, or with a space or a control byte) cannot be
// written in a /kick or /ban line without naming someone else: such a user is
// not removed, and the owner hears why.
TEST(KeeperLines, UsersNoCommandCanNameAreNotRemoved) {
  // Each malformed joiner yields no action and exactly one refused on-sight notice; a well-formed
  // spam1 is still banned afterwards.
  QTemporaryDir dir;
  QString error;
  auto store = SqliteUsersStore::Open(dir.filePath("users.db"), SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  ASSERT_TRUE(store) << error.toStdString();
  // Only a shitlist pattern is stored; ranked users are not needed because the owner gives the
  // commands here.
  ASSERT_TRUE(store->PutEntry({"spam*", 0, false, true, "Spammer", {}, 0}, &error));
  Keeper keeper(*store, {}, [] { return qint64(1); });
  ASSERT_TRUE(keeper.Load(&error)) << error.toStdString();
  keeper.LoggedOnAs("Keeper");
  keeper.JoinedChannel("Clan Test");
  keeper.UserInChannel("Keeper", kOp);
  // Lockdown makes even the empty name a removal candidate, since it matches no pattern. The two
  // names with spam in front also match spam*.
  keeper.OwnerLine(".lockdown on");

  // An empty name, a name with a space and one with a carriage return: each would put a different
  // user, or no user, after /kick or /ban.
  for (const QByteArray& name : {QByteArray(), QByteArray("spam Alice"), QByteArray("spam\rAlice")}) {
    const keeper::Output out = keeper.UserJoins(name, 0);
    // gtest evaluates the streamed message only when the expectation fails, so front() is reached
    // only when an action exists.
    EXPECT_TRUE(out.Actions.empty()) << Render(out.Actions.front()).constData();
    ASSERT_EQ(out.Notices.size(), 1u);
    // Render adds " -> NAME" only when the notice names someone, so the empty name expects
    // "refused on-sight: not removed: ...".
    const QByteArray whom = name.isEmpty() ? QByteArray() : " -> " + name;
    EXPECT_EQ(Render(out.Notices[0]), "refused on-sight" + whom + ": not removed: no command can name this user");
  }
  // A well-formed name is still removed, and with the shitlist's reason (Spammer) rather than the
  // lockdown's.
  EXPECT_EQ(Render(keeper.UserJoins("spam1", 0).Actions.at(0)), "remove spam1: /ban spam1 Spammer");
}
