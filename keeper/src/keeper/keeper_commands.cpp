// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/keeper.h"

#include "keeper/keeper_state.h"
#include "keeper/name_rules.h"
#include "keeper/users_store.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace keeper {

namespace {

// Longest text a command may leave behind: SetGreet and SendMail refuse a longer greeting or mail,
// and SetFlag cuts a shitlist reason to this many bytes instead.
constexpr qsizetype kMaxText = 200;
// SetTrigger refuses a longer trigger; its usage text says 8 as well, so the two change together.
constexpr qsizetype kMaxTrigger = 8;
// SendMail refuses a new mail once the recipient's folded account already has this many waiting.
constexpr int kMaxMailPerUser = 20;    // waiting for one recipient
// Counted by sender label over all waiting mail; the owner is exempt from this cap but not from
// the other two.
constexpr int kMaxMailPerSender = 20;  // waiting from one user
constexpr int kMaxMailInAll = 2000;    // waiting in all: some 600 KB at most
// Used by "greet on" only when there is neither a current greeting nor one remembered from "greet
// off".
constexpr const char* kDefaultGreet = "Welcome to %channel, %user.";

// The first word, and the rest with its leading spaces dropped.
std::pair<QByteArray, QByteArray> SplitWord(const QByteArray& text) {
  // Example: "  bob  go away " gives {"bob", "go away "}: spaces inside and after the rest are
  // kept. Empty or all-space text gives two empty parts.
  qsizetype start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  qsizetype end = start;
  while (end < text.size() && text[end] != ' ') ++end;
  qsizetype rest = end;
  while (rest < text.size() && text[rest] == ' ') ++rest;
  return {text.mid(start, end - start), text.mid(rest)};
}

// Text that came in a command, made safe for one chat line: no control bytes
// (a NUL would cut the line short), no trailing spaces.
QByteArray CleanText(QByteArray text) {
  // Each control byte becomes a space rather than being dropped, so "a\tb\n" gives "a b". Bytes
  // from 0x80 up are kept, and so are leading spaces.
  for (char& c : text) {
    if (quint8(c) < 0x20 || c == 0x7F) c = ' ';
  }
  while (text.endsWith(' ')) text.chop(1);
  return text;
}

// A line the bot may say: not a server command, except an emote or a whisper.
// The bot's chat path makes sure of it whatever this says; this tells the user.
bool MaySay(const QByteArray& text, bool whisper) {
  // Leading spaces and control bytes are skipped, so "  /ban x" is still caught; empty or blank
  // text counts as sayable. Examples: "/me waves" passes; "/ban x" fails; "/w bob hi" passes only
  // when whisper is true.
  qsizetype start = 0;
  while (start < text.size() && quint8(text[start]) <= 0x20) ++start;
  if (start == text.size() || text[start] != '/') return true;
  // The word after the slash is folded, so "/ME" and "/Me" pass like "/me".
  const QByteArray command = FoldName(SplitWord(text.mid(start + 1)).first);
  if (command == "me" || command == "emote") return true;
  return whisper && (command == "w" || command == "whisper" || command == "m" || command == "msg");
}

QByteArray Number(qint64 n) { return QByteArray::number(n); }

// Example: entry "bob", rank 40, safelisted and shitlisted for "spam" gives "bob (rank 40,
// safelist, shitlist: spam)". The reason is not cleaned here.
QByteArray Describe(const Entry& entry) {
  QByteArray text = entry.Name + " (rank " + Number(entry.Rank);
  if (entry.Safelist) text += ", safelist";
  if (entry.Shitlist) text += entry.Reason.isEmpty() ? QByteArray(", shitlist") : ", shitlist: " + entry.Reason;
  return text + ")";
}

}  // namespace

// Returns false when the line is not a command, so the caller treats it as chat. Otherwise it
// resolves the asker's rank and channel, then checks strangers, the rate allowance, the rank and
// operator status, in that order, before running the handler. Every refusal still returns true, so
// a refused command is never said as chat.
bool Keeper::Command(const Asker& from, const QByteArray& line, Output& out) {
  using Run = void (*)(Keeper&, const Asker&, const QByteArray&, Output&);
  // rank is the lowest asker rank that may run the command; needsOperator is set only for kick and
  // ban, the two that send a removal at once.
  struct Info {
    const char* name;
    int rank;
    bool needsOperator;
    const char* usage;
    const char* what;
    Run run;
  };
  // The table's order is the order help lists commands in. IsOwnCommand keeps its own copy of
  // these names. A name is looked up by a linear scan, and it must match a folded word.
  static const std::array<Info, 34> kCommands{{
      {"say", 50, false, "say TEXT", "the bot says TEXT",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.Say(a, s, o); }},
      {"kick", 60, true, "kick NAME [REASON]", "kicks NAME",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.KickOrBan(a, s, false, o); }},
      {"ban", 70, true, "ban NAME [REASON]", "bans NAME (kicks where the ban is refused) and keeps the ban",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.KickOrBan(a, s, true, o); }},
      {"unban", 70, false, "unban NAME [CHANNEL]",
       "unbans NAME and forgets the ban (in another channel: forgets the ban kept there)",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.Unban(a, s, o); }},
      {"bans", 70, false, "bans [CHANNEL]", "the bans kept for this channel, or for CHANNEL",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.ListBans(a, s, o); }},
      {"add", 80, false, "add NAME RANK", "gives NAME (or a pattern) a rank from 0 to 100",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.Add(a, s, o); }},
      {"rem", 80, false, "rem NAME", "removes the entry of NAME (or a pattern)",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.Rem(a, s, o); }},
      {"find", 20, false, "find NAME-OR-PATTERN", "the entries that match, with rank and flags",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.Find(a, s, o); }},
      {"whoami", 1, false, "whoami", "your own rank and flags",
       [](Keeper& k, const Asker& a, const QByteArray&, Output& o) { k.Whoami(a, o); }},
      {"shitadd", 70, false, "shitadd PATTERN [REASON]", "removes matching users on sight, and those here now",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.SetFlag(a, s, true, true, o); }},
      {"shitdel", 70, false, "shitdel PATTERN", "takes PATTERN off the shitlist",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.SetFlag(a, s, true, false, o); }},
      {"safeadd", 70, false, "safeadd PATTERN", "matching users are never removed by the keeper",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.SetFlag(a, s, false, true, o); }},
      {"safedel", 70, false, "safedel PATTERN", "takes PATTERN off the safelist",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.SetFlag(a, s, false, false, o); }},
      {"lockdown", 80, false, "lockdown on|off", "while on, joining users without rank or safelist are removed",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.SetLockdown(a, s, o); }},
      {"greet", 80, false, "greet on|off|TEXT", "greets each joining user; %user and %channel are filled in",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.SetGreet(a, s, o); }},
      {"mail", 10, false, "mail NAME TEXT", "whispers TEXT to NAME when the bot next sees NAME",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.SendMail(a, s, o); }},
      {"trigger", 100, false, "trigger X", "changes the trigger",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.SetTrigger(a, s, o); }},
      {"members", 20, false, "members", "the members of the bot's clan, by clan rank",
       [](Keeper& k, const Asker& a, const QByteArray&, Output& o) { k.ListMembers(a, o); }},
      {"motd", 20, false, "motd [TEXT]", "the clan's message of the day; with TEXT (rank 70) sets it",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.Motd(a, s, o); }},
      {"invite", 70, false, "invite NAME", "invites NAME into the bot's clan",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.Invite(a, s, o); }},
      {"promote", 90, false, "promote NAME", "raises NAME one clan rank, to below the bot's own",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.ChangeClanRank(a, s, true, o); }},
      {"demote", 90, false, "demote NAME", "lowers NAME one clan rank, down to Peon",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.ChangeClanRank(a, s, false, o); }},
      {"clankick", 90, false, "clankick NAME", "removes NAME from the bot's clan",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.ClanKick(a, s, o); }},
      {"phrase", 70, false, "phrase add PATTERN|\"A PHRASE\" [REASON], phrase del ID",
       "removes whoever says or emotes the phrase (anywhere in a line)",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.PhraseCommand(a, s, o); }},
      {"product", 70, false, "product add CODE [REASON], product del CODE", "removes users of the product on sight",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.ProductCommand(a, s, o); }},
      {"level", 80, false, "level WAR3|D2 LEVEL [REASON], level WAR3|D2 off",
       "removes Warcraft III players or Diablo II characters below LEVEL",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.LevelCommand(a, s, o); }},
      {"pinglimit", 80, false, "pinglimit MS [noudp] [REASON], pinglimit off",
       "removes users whose ping is above MS (or without UDP)",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.PingCommand(a, s, o); }},
      {"idle", 80, false, "idle MINUTES [REASON], idle off", "removes users silent for MINUTES",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.IdleCommand(a, s, o); }},
      {"flood", 80, false, "flood talk|join COUNT SECONDS [REASON], flood talk|join off",
       "warns, then kicks, then bans users who talk or join more than COUNT times in SECONDS",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.FloodCommand(a, s, o); }},
      {"protect", 80, false, "protect on|off", "removes whoever kicks or bans the safelisted, the ranked or the bot",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.ProtectCommand(a, s, o); }},
      {"rules", 20, false, "rules [KIND]", "the rules, or those of one kind",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.ListRules(a, s, o); }},
      {"rule", 70, false, "rule del ID", "removes a rule",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.RuleCommand(a, s, o); }},
      {"history", 50, false, "history [NAME]", "the last removals and changes, or those of NAME",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) { k.HistoryCommand(a, s, o); }},
      {"help", 1, false, "help [COMMAND]", "the commands you may use, or one command's usage",
       [](Keeper& k, const Asker& a, const QByteArray& s, Output& o) {
         // Only the first word of the arguments counts, folded, so "help KICK now" shows the usage
         // of kick.
         const QByteArray wanted = FoldName(SplitWord(s).first);
         // With no extra commands set, help lists and finds only the keeper's own.
         const std::vector<ExtraCommand> extra = k.extra_ ? k.extra_->Commands() : std::vector<ExtraCommand>{};
         if (wanted.isEmpty()) {
           QByteArray names;
           // Names above the asker's rank are left out of the list, but "help NAME" below still
           // shows any command's usage whatever the rank.
           const auto list = [&](const QByteArray& name, int rank) {
             if (rank > a.Rank) return;
             if (!names.isEmpty()) names += ", ";
             names += name;
           };
           for (const Info& info : kCommands) list(info.name, info.rank);
           // An extra command named like an own one is not listed twice. It never runs either,
           // because Command finds the own entry first.
           for (const ExtraCommand& command : extra) {
             if (!IsOwnCommand(command.Name)) list(command.Name, command.Rank);
           }
           k.Answer(a, "Commands: " + names + ". Try help COMMAND.", o);
           return;
         }
         // Own commands are searched before extra ones, so an own usage wins over an extra command
         // of the same name.
         for (const Info& info : kCommands) {
           if (wanted != info.name) continue;
           // Example with trigger ".": "Usage: .kick NAME [REASON] (rank 60): kicks NAME."
           k.Answer(a,
                    QByteArray("Usage: ") + k.config_.Trigger + info.usage + " (rank " + Number(info.rank) +
                        "): " + info.what + ".",
                    o);
           return;
         }
         for (const ExtraCommand& command : extra) {
           if (wanted != command.Name) continue;
           QByteArray text = "Usage: " + k.config_.Trigger + command.Name + " (rank " + Number(command.Rank) + ")";
           // The help text comes from outside the keeper, so it is cleaned before it goes into a
           // chat line.
           if (!command.Help.isEmpty()) text += ": " + CleanText(command.Help);
           k.Answer(a, text + ".", o);
           return;
         }
         k.Answer(a, "No command " + wanted + ". Try help.", o);
       }},
  }};

  // An empty trigger turns off every command, the owner's lines included.
  const QByteArray& trigger = config_.Trigger;
  if (trigger.isEmpty() || !line.startsWith(trigger)) return false;
  // Example with trigger ".": ".kick bob spam" gives word "kick" and args "bob spam".
  const auto [word, args] = SplitWord(line.mid(trigger.size()));
  // A trigger followed by a space is chat (". hi"), not a command.
  if (word.isEmpty() || line.mid(trigger.size()).startsWith(' ')) return false;
  // Folded so that ".KICK" finds the "kick" entry.
  const QByteArray name = FoldName(word);
  const Info* command = nullptr;
  for (const Info& info : kCommands) {
    if (name == info.name) command = &info;
  }
  Asker asker = from;
  // The owner's rank stays as the caller gave it. Everyone else is ranked by the standing of their
  // account, which includes the clan-rank mapping.
  if (asker.via != Asker::Via::Owner) asker.Rank = StandingOf(AccountOf(asker.Name)).Rank;
  // Stamped here so that Reach can later tell whether the bot left this channel before a store
  // write came back.
  asker.Channel = state_->channelSerial;
  asker.Here = state_->present.Contains(asker.Name);
  // A word not in the table goes to the extra commands, still with the folded name, and their
  // arguments are cleaned as well.
  if (!command) {
    const std::optional<ExtraCommand> found = extra_ ? extra_->FindCommand(name) : std::nullopt;
    if (found) return RunExtra(asker, *found, CleanText(args), out);
    // Users get no answer to a word the keeper does not know; the owner's
    // line is answered here and never said in the channel.
    if (asker.via != Asker::Via::Owner) return false;
    Answer(asker, "No such command: " + CleanText(word) + ". Type " + trigger + "help", out);
    return true;
  }
  // Strangers are not answered at all, whatever they type.
  if (asker.via != Asker::Via::Owner && asker.Rank <= 0) return false;
  // A command over the allowance is swallowed: it returns true so it is not said as chat, and
  // Allowed has already told the user once.
  if (!Allowed(asker, out)) return true;
  // The refusal is answered to the asker and also shown to the host as a Refused notice.
  if (asker.Rank < command->rank) {
    Answer(asker, "You need rank " + Number(command->rank) + " for " + command->name + ".", out);
    Note(asker, Notice::Kind::Refused, QByteArray(command->name) + ": rank " + Number(asker.Rank) + " is too low", {},
         out);
    return true;
  }
  // Checked after the rank, so a low-ranked user hears about rank, not about operator status.
  if (command->needsOperator && !operator_) {
    Answer(asker, kNotOperator, out);
    Note(asker, Notice::Kind::Refused, QByteArray(command->name) + ": not a channel operator", {}, out);
    return true;
  }
  // Every handler gets arguments with no control bytes and no trailing spaces.
  command->run(*this, asker, CleanText(args), out);
  return true;
}

namespace {

// The owner is recorded as "owner" in AddedBy, in a ban's author and as a mail's sender; any other
// asker is recorded by the name the channel shows.
QByteArray Label(bool owner, const QByteArray& name) { return owner ? QByteArray("owner") : name; }

}  // namespace

bool Keeper::IsOwnCommand(const QByteArray& name) {
  // The names of the table in Command(); a test holds the two together.
  static const char* const kNames[] = {"say",    "kick",     "ban",     "unban",   "bans",    "add",       "rem",
                                       "find",   "whoami",   "shitadd", "shitdel", "safeadd", "safedel",   "lockdown",
                                       "greet",  "mail",     "trigger", "members", "motd",    "invite",    "promote",
                                       "demote", "clankick", "phrase",  "product", "level",   "pinglimit", "idle",
                                       "flood",  "protect",  "rules",   "rule",    "history", "help"};
  // Folded once, then compared with each lower-case name.
  const QByteArray folded = FoldName(name);
  for (const char* own : kNames) {
    if (folded == own) return true;
  }
  return false;
}

// A command offered by someone else, under the same rank rules as the
// keeper's own; one of rank 0 is open to strangers too. Its answer goes where
// the keeper's own answers go, a line at a time.
bool Keeper::RunExtra(const Asker& asker, const ExtraCommand& command, const QByteArray& args, Output& out) {
  // Same checks as Command, in the same order, except that a rank-0 extra command is open to
  // strangers as well.
  const bool owner = asker.via == Asker::Via::Owner;
  // Returns false so that a stranger's line is treated as chat, as it is for own commands.
  if (!owner && asker.Rank <= 0 && command.Rank > 0) return false;
  if (!Allowed(asker, out)) return true;
  if (asker.Rank < command.Rank) {
    Answer(asker, "You need rank " + Number(command.Rank) + " for " + command.Name + ".", out);
    Note(asker, Notice::Kind::Refused, command.Name + ": rank " + Number(asker.Rank) + " is too low", {}, out);
    return true;
  }
  // The command may be gone when it runs (its script stopped): then nothing is answered.
  const std::shared_ptr<ExtraCommands> extra = extra_;
  // While RunCommand runs, current_ points at this event's output. An answer given at once then
  // goes through Deliver into that output, and one given later goes to later_. The previous value
  // is put back after the call, so nested events keep their own output.
  Output* const outer = std::exchange(current_, &out);
  extra->RunCommand(command.Name, asker.Name, asker.Rank, owner, args,
                    [this, life = std::weak_ptr<int>(life_), asker](const QByteArray& answer) {
                      if (life.expired()) return;
                      Output later;
                      // Split into lines and cut to a few by AnswerLines, then delivered as one
                      // batch.
                      AnswerLines(asker, answer, later);
                      Deliver(std::move(later));
                    });
  current_ = outer;
  return true;
}

// Each line is cleaned, blank lines are skipped without counting, and lines past the tenth are
// dropped without a word. Example: twelve non-blank lines give the first ten answers.
void Keeper::AnswerLines(const Asker& asker, const QByteArray& text, Output& out) const {
  // A long answer is cut: chat takes a few lines, not a page.
  constexpr int kMaxAnswerLines = 10;
  int lines = 0;
  for (const QByteArray& line : text.split('\n')) {
    const QByteArray clean = CleanText(line);
    if (clean.trimmed().isEmpty()) continue;
    if (++lines > kMaxAnswerLines) break;
    Answer(asker, clean, out);
  }
}

void Keeper::Deliver(Output out) {
  // While an event is being handled, its output takes the actions and notices, and ConfigChanged
  // is ORed in so neither side loses it.
  if (current_) {
    for (Action& action : out.Actions) current_->Actions.push_back(std::move(action));
    for (Notice& notice : out.Notices) current_->Notices.push_back(std::move(notice));
    current_->ConfigChanged = current_->ConfigChanged || out.ConfigChanged;
    return;
  }
  // Outside an event, empty output is not passed on, and with no later_ set the output is dropped.
  if (later_ && !out.Empty()) later_(std::move(out));
}

// The target's rank is the higher of its own entry and, for a plain name, its full standing, which
// may come from a pattern or the clan mapping. It must be strictly below the asker's rank: asker
// 70 may act on 69 but not on 70. The owner may act on anyone.
bool Keeper::MayActOn(const Asker& asker, const QByteArray& target, Output& out) {
  if (asker.via == Asker::Via::Owner) return true;
  int rank = 0;
  if (const Entry* entry = list_->Find(target)) rank = entry->Rank;
  if (!IsPattern(target)) rank = std::max(rank, StandingOf(target).Rank);
  if (rank < asker.Rank) return true;
  Answer(asker, "You cannot act on " + target + ": rank " + Number(rank) + " is not below yours.", out);
  Note(asker, Notice::Kind::Refused, "rank " + Number(rank) + " is not below the asker's", target, out);
  return false;
}

void Keeper::Say(const Asker& asker, const QByteArray& args, Output& out) {
  // Arguments arrive cleaned, so blank text is already empty here.
  if (args.isEmpty()) return Answer(asker, "Usage: say TEXT", out);
  // whisper is false: say refuses /w as well as every other server command except an emote.
  if (!MaySay(args, false)) {
    Answer(asker, "say cannot send server commands.", out);
    Note(asker, Notice::Kind::Refused, "say: a server command", {}, out);
    return;
  }
  out.Actions.push_back({Action::Kind::Chat, args, {}});
  Note(asker, Notice::Kind::Done, "said: " + args, {}, out);
}

// Returns every login in the channel that maps to the account (AccountOf), leaving out the bot, so
// a kick or ban reaches each one.
std::vector<QByteArray> Keeper::HereAs(const QByteArray& account) const {
  std::vector<QByteArray> users;
  for (const QByteArray& user : state_->present.Names()) {
    if (!IsSelf(user) && SameName(AccountOf(user), account)) users.push_back(user);
  }
  return users;
}

void Keeper::KickOrBan(const Asker& asker, const QByteArray& args, bool ban, Output& out) {
  // Named, not bound: clang cannot capture structured bindings in the lambdas below.
  const std::pair<QByteArray, QByteArray> words = SplitWord(args);
  const QByteArray name = words.first;
  const QByteArray reason = words.second;
  const QByteArray verb = ban ? "ban" : "kick";
  const QByteArray account = AccountOf(name);
  // The account must be a plain name: patterns are refused here, as they are in unban and mail.
  if (!ValidName(name) || !ValidName(account) || IsPattern(account)) {
    return Answer(asker, "Usage: " + verb + " NAME [REASON]", out);
  }
  // Checked on the name as given, before any lookup.
  if (IsSelf(name)) return Answer(asker, "I will not remove myself.", out);
  // Only the access list's safelist counts here, not the clan mapping. It is checked before
  // MayActOn, so even a higher-ranked asker cannot remove a safelisted user.
  if (list_->StandingOf(account).Safelist) {
    Answer(asker, name + " is safelisted.", out);
    Note(asker, Notice::Kind::Refused, verb + ": safelisted", name, out);
    return;
  }
  if (!MayActOn(asker, account, out)) return;
  // A kick is not stored: it acts only on those here now and is refused when there are none.
  if (!ban) {
    const std::vector<QByteArray> targets = HereAs(account);
    if (targets.empty()) {
      Answer(asker, name + " is not here.", out);
      Note(asker, Notice::Kind::Refused, "kick: not here", name, out);
      return;
    }
    for (const QByteArray& user : targets) {
      // Clearing the pending mark makes Remove send the kick even if one is already under way for
      // this user.
      state_->removing.remove(FoldName(user));  // asked for again: send it again
      Remove(user, reason, asker, false, out);
    }
    return;
  }
  // AuthorRank is kept so that Unban can refuse askers ranked below the ban's author.
  const Ban record{state_->channel, account,   reason, Label(asker.via == Asker::Via::Owner, asker.Name),
                   clock_(),        asker.Rank};
  // The ban is written first. The cached ban, the answer and the removals all wait until the store
  // confirms the write, so a failed write leaves the bot's view unchanged.
  Store(
      out, [record](UsersStore& store, StoreResult& result) { result.ok = store.PutBan(record, &result.error); },
      [this, asker, name, account, reason, record](const StoreResult& result, Output& later) {
        // Reach is recomputed at this point, because the asker or the bot may have left the
        // channel while the write ran.
        const Asker to = Reach(asker);
        if (!Saved(result.ok, result.error, to, later)) return;
        // The in-memory copy of the bans is updated only after the write succeeds, keyed by
        // channel and account.
        state_->bans.insert(State::BanKey(record.Channel, record.Name), record);
        // Those here now, if the bot is still in the channel of the ban and
        // may still remove them.
        const std::vector<QByteArray> targets =
            asker.Channel == state_->channelSerial && operator_ ? HereAs(account) : std::vector<QByteArray>{};
        // No one to remove now, for example because the bot changed channel or lost operator
        // status during the write: the ban is stored and acts on sight.
        if (targets.empty()) {
          Answer(to, name + " is banned here and will be removed on sight.", later);
          Note(to, Notice::Kind::Done, "banned (not here now)", name, later);
          return;
        }
        for (const QByteArray& user : targets) {
          state_->removing.remove(FoldName(user));  // asked for again: send it again
          Remove(user, reason, to, true, later);
        }
      });
}

void Keeper::Unban(const Asker& asker, const QByteArray& args, Output& out) {
  const std::pair<QByteArray, QByteArray> words = SplitWord(args);
  const QByteArray name = words.first;
  const QByteArray account = AccountOf(name);
  if (!ValidName(name) || !ValidName(account) || IsPattern(account)) {
    return Answer(asker, "Usage: unban NAME [CHANNEL]", out);
  }
  // The whole rest after the name is taken as the channel. Without one, the bot's current channel
  // is used.
  const QByteArray channel = words.second.isEmpty() ? state_->channel : words.second;
  if (channel.isEmpty()) return Answer(asker, "I am in no channel: unban NAME CHANNEL", out);
  // A ban is lifted only by a rank at least its maker's, as it counts only below it.
  const auto kept = state_->bans.constFind(State::BanKey(channel, account));
  // Only a ban found in the in-memory copy is checked. Example: a ban made at rank 80 cannot be
  // lifted by rank 70, but can by rank 80.
  if (kept != state_->bans.constEnd() && kept->AuthorRank > asker.Rank) {
    return Answer(asker, "The ban of " + name + " was made by a higher rank than yours.", out);
  }
  // Another channel's ban is only forgotten: the server's is that channel's.
  const bool elsewhere = !SameName(channel, state_->channel);
  Store(
      out,
      [channel, account, by = asker.Name](UsersStore& store, StoreResult& result) {
        // flag is set by RemoveBan; the answers below read it as whether a stored ban was there to
        // remove.
        result.ok = store.RemoveBan(channel, account, by, &result.flag, &result.error);
      },
      [this, asker, name, account, channel, elsewhere](const StoreResult& result, Output& later) {
        const Asker to = Reach(asker);
        if (!Saved(result.ok, result.error, to, later)) return;
        const bool removed = result.flag;
        // The in-memory entry is dropped whether or not the store had one.
        state_->bans.remove(State::BanKey(channel, account));
        if (elsewhere) {
          if (!removed) return Answer(to, name + " is not banned in " + channel + ".", later);
          Answer(to, "Ban of " + name + " in " + channel + " forgotten.", later);
          Note(to, Notice::Kind::Done, "ban forgotten in " + channel, name, later);
          return;
        }
        // The /unban goes to the channel the bot is in: only while that is still the ban's.
        if (!operator_ || asker.Channel != state_->channelSerial) {
          Answer(to, (removed ? "Ban of " + name + " forgotten; " : QByteArray()) + kNotOperator, later);
          Note(to, Notice::Kind::Done, removed ? "ban forgotten; not a channel operator" : "unban: not an operator",
               name, later);
          return;
        }
        later.Actions.push_back({Action::Kind::Command, "/unban " + CommandTarget(name), {}});
        // Answered once the server has taken it, or refused it.
        state_->pendingBans.push_back({name, {}, asker, true, clock_()});
      });
}

void Keeper::ListBans(const Asker& asker, const QByteArray& args, Output& out) {
  // Read from the in-memory bans only; the store is not asked.
  const QByteArray channel = args.isEmpty() ? state_->channel : args;
  if (channel.isEmpty()) return Answer(asker, "I am in no channel: bans CHANNEL", out);
  std::vector<const Ban*> bans;
  for (const Ban& ban : std::as_const(state_->bans)) {
    if (SameName(ban.Channel, channel)) bans.push_back(&ban);
  }
  if (bans.empty()) return Answer(asker, "No bans kept for " + channel + ".", out);
  // Sorted by folded name, so case does not affect the order.
  std::sort(bans.begin(), bans.end(), [](const Ban* a, const Ban* b) { return FoldName(a->Name) < FoldName(b->Name); });
  // A few to a line, a few lines at most: the owner's view takes more than chat.
  const bool owner = asker.via == Asker::Via::Owner;
  // Example in chat with 23 bans: a count line, three lines of 5 names (15 shown), then "and 8
  // more."
  const qsizetype perLine = owner ? 10 : 5;
  const qsizetype shown = std::min<qsizetype>(qsizetype(bans.size()), owner ? 100 : 15);
  Answer(asker, "Bans kept for " + channel + ": " + Number(qsizetype(bans.size())) + ".", out);
  for (qsizetype first = 0; first < shown; first += perLine) {
    QByteArray line;
    for (qsizetype i = first; i < std::min(shown, first + perLine); ++i) {
      if (!line.isEmpty()) line += ", ";
      line += CleanText(bans[size_t(i)]->Name);
      if (!bans[size_t(i)]->Reason.isEmpty()) line += " (" + CleanText(bans[size_t(i)]->Reason) + ")";
    }
    Answer(asker, line, out);
  }
  if (qsizetype(bans.size()) > shown) {
    Answer(asker, "and " + Number(qsizetype(bans.size()) - shown) + " more.", out);
  }
}

void Keeper::Add(const Asker& asker, const QByteArray& args, Output& out) {
  const std::pair<QByteArray, QByteArray> words = SplitWord(args);
  const QByteArray name = words.first;
  const QByteArray rest = words.second;
  // The rank is the first word after the name; anything after it is ignored.
  const QByteArray rankText = SplitWord(rest).first;
  bool number = false;
  const int rank = rankText.toInt(&number);
  if (!ValidName(name) || !number || rank < kLowestRank || rank > kHighestRank) {
    return Answer(asker, "Usage: add NAME RANK (a rank from 0 to 100)", out);
  }
  // This check has no exception for the owner, unlike MayActOn: even the owner's own rank must be
  // above the rank being given.
  if (rank >= asker.Rank) {
    Answer(asker, "You cannot give rank " + Number(rank) + ": it is not below yours.", out);
    Note(asker, Notice::Kind::Refused, "add: rank " + Number(rank) + " is not below the asker's", name, out);
    return;
  }
  if (!MayActOn(asker, name, out)) return;
  // Building on the intended entry keeps the flags and any change still being written, so two
  // quick commands on the same name do not undo each other.
  const Entry* existing = Intended(name);
  Entry entry = existing ? *existing : Entry{};
  if (!existing) entry.Name = name;
  entry.Rank = rank;
  entry.AddedBy = Label(asker.via == Asker::Via::Owner, asker.Name);
  entry.AddedAt = clock_();
  entry.AuthorRank = asker.Rank;
  // The answer waits for WriteEntry to confirm the write. It names the entry as written, which
  // keeps the existing entry's own spelling.
  WriteEntry(asker, entry, false, out, [this, asker, rank](const Entry& written, bool, Output& later) {
    const Asker to = Reach(asker);
    Answer(to, written.Name + " has rank " + Number(rank) + ".", later);
    Note(to, Notice::Kind::Done, "rank " + Number(rank) + " given", written.Name, later);
  });
}

void Keeper::Rem(const Asker& asker, const QByteArray& args, Output& out) {
  const QByteArray name = SplitWord(args).first;
  if (!ValidName(name)) return Answer(asker, "Usage: rem NAME", out);
  // Uses the intended entry, so a name whose removal is still being written already counts as
  // having no entry.
  const Entry* entry = Intended(name);
  if (!entry) return Answer(asker, "No entry for " + name + ".", out);
  if (!MayActOn(asker, name, out)) return;
  WriteEntry(asker, *entry, true, out, [this, asker](const Entry& written, bool, Output& later) {
    const Asker to = Reach(asker);
    Answer(to, written.Name + " is off the list.", later);
    Note(to, Notice::Kind::Done, "entry removed", written.Name, later);
  });
}

void Keeper::Find(const Asker& asker, const QByteArray& args, Output& out) {
  const QByteArray what = SplitWord(args).first;
  if (!ValidName(what)) return Answer(asker, "Usage: find NAME-OR-PATTERN", out);
  // Matching entries come from the access list. For a plain name, StandingOf also reports a rank
  // that comes only from the clan mapping.
  const std::vector<const Entry*> found = list_->Matching(what);
  // A clan member the mapping ranks has no entry; find says what it gives.
  QByteArray from;
  const Standing mapped = IsPattern(what) ? Standing{} : StandingOf(what, &from);
  // The mapped line is answered first. When it is there and no entry matches, "No entries match"
  // is not said.
  if (!from.isEmpty()) Answer(asker, what + " (rank " + Number(mapped.Rank) + " from " + from + ")", out);
  if (found.empty()) {
    if (from.isEmpty()) Answer(asker, "No entries match " + what + ".", out);
    return;
  }
  // The owner's view takes a long list; a chat line takes a few.
  const qsizetype shown = asker.via == Asker::Via::Owner ? 100 : 5;
  if (asker.via == Asker::Via::Owner) {
    for (qsizetype i = 0; i < qsizetype(found.size()) && i < shown; ++i) Answer(asker, Describe(*found[i]), out);
  } else {
    QByteArray line = "Found:";
    for (qsizetype i = 0; i < qsizetype(found.size()) && i < shown; ++i) {
      line += (i ? ", " : " ") + Describe(*found[i]);
    }
    Answer(asker, line, out);
  }
  if (qsizetype(found.size()) > shown) {
    Answer(asker, "and " + Number(qsizetype(found.size()) - shown) + " more.", out);
  }
}

void Keeper::Whoami(const Asker& asker, Output& out) {
  // The owner has no account to look up, so the answer is fixed.
  if (asker.via == Asker::Via::Owner) return Answer(asker, "You are the owner: every command is yours.", out);
  QByteArray from;
  // Looks at the account behind the shown name and includes the clan mapping, as Command does when
  // it ranks the asker.
  const Standing standing = StandingOf(AccountOf(asker.Name), &from);
  QByteArray text = "You are " + ShownName(asker.Name) + ", rank " + Number(standing.Rank);
  if (!from.isEmpty()) text += " from " + from;
  if (standing.Safelist) text += ", safelisted";
  if (standing.Shitlist) text += ", shitlisted";
  Answer(asker, text + ".", out);
}

void Keeper::SetFlag(const Asker& asker, const QByteArray& args, bool shitlist, bool on, Output& out) {
  const std::pair<QByteArray, QByteArray> words = SplitWord(args);
  const QByteArray pattern = words.first;
  const QByteArray reason = words.second;
  const QByteArray list = shitlist ? "shitlist" : "safelist";
  if (!ValidName(pattern)) {
    return Answer(asker,
                  "Usage: " + (shitlist ? QByteArray("shit") : QByteArray("safe")) + (on ? "add" : "del") + " PATTERN" +
                      (shitlist && on ? " [REASON]" : ""),
                  out);
  }
  if (!MayActOn(asker, pattern, out)) return;
  const Entry* existing = Intended(pattern);
  // had: the entry as the pending writes will leave it already carries this flag; removing a flag
  // that is not set is refused.
  const bool had = existing && (shitlist ? existing->Shitlist : existing->Safelist);
  if (!on && !had) return Answer(asker, pattern + " is not on the " + list + ".", out);
  Entry entry = existing ? *existing : Entry{};
  if (!existing) entry.Name = pattern;
  (shitlist ? entry.Shitlist : entry.Safelist) = on;
  // The reason belongs to the shitlist flag: it is cut to kMaxText when set, and cleared when the
  // flag goes off.
  if (shitlist) entry.Reason = on ? reason.left(kMaxText) : QByteArray();
  entry.AddedBy = Label(asker.via == Asker::Via::Owner, asker.Name);
  entry.AddedAt = clock_();
  entry.AuthorRank = asker.Rank;
  // An entry with nothing left in it goes.
  const bool empty = entry.Rank == 0 && !entry.Safelist && !entry.Shitlist;
  WriteEntry(asker, entry, empty, out, [this, asker, shitlist, on, list](const Entry& written, bool, Output& later) {
    const Asker to = Reach(asker);
    Note(to, Notice::Kind::Done, (on ? "added to the " : "taken off the ") + list, written.Name, later);
    // Safelist changes and shitdel are only answered; only shitadd also acts on those here now.
    if (!shitlist || !on) {
      return Answer(to, written.Name + (on ? " is on the " : " is off the ") + list + ".", later);
    }
    // Those here now who match go as well, unless they rank as high as the asker.
    // A quiet bot leaves them to the one that speaks for the channel, which
    // removes them once the change reaches it: each goes once, not twice.
    const bool speaking = Speaking();
    qsizetype removed = 0;
    bool matching = false;
    // A user counts as matching only when their standing after the change is Unwanted, so a
    // safelisted match is left alone.
    for (const QByteArray& user : state_->present.Names()) {
      if (IsSelf(user)) continue;
      const QByteArray account = AccountOf(user);
      const bool matches =
          IsPattern(written.Name) ? MatchesPattern(written.Name, account) : SameName(written.Name, account);
      const Standing standing = StandingOf(account);
      if (!matches || !standing.Unwanted()) continue;
      if (asker.via != Asker::Via::Owner && standing.Rank >= asker.Rank) continue;
      matching = true;
      // Matches are counted even when this bot cannot remove them, so the answer can say who will
      // remove them.
      if (!operator_ || !speaking) continue;
      Remove(user, written.Reason.isEmpty() ? QByteArray("Shitlisted") : written.Reason, to, true, later);
      ++removed;
    }
    // Example: "bob* is on the shitlist. Removing 2."
    QByteArray answer = written.Name + " is on the shitlist.";
    if (removed) answer += " Removing " + Number(removed) + ".";
    if (matching && !speaking) {
      // With no holder known, the answer names the speaking bot only in general terms.
      const QByteArray& holder = state_->voiceHolder;
      answer += " " + (holder.isEmpty() ? QByteArray("The bot that speaks here") : holder) + " removes them.";
    } else if (matching && !operator_) {
      answer += QByteArray(" ") + kNotOperator;
    }
    Answer(to, answer, later);
  });
}

void Keeper::SetLockdown(const Asker& asker, const QByteArray& args, Output& out) {
  const QByteArray word = FoldName(SplitWord(args).first);
  if (word != "on" && word != "off") return Answer(asker, "Usage: lockdown on|off", out);
  // Lockdown is not part of KeeperConfig and is not written to the store, so ConfigChanged is not
  // set for it.
  lockdown_ = word == "on";
  Note(asker, Notice::Kind::Done, "lockdown " + word, {}, out);
  QByteArray answer = "Lockdown " + word + ".";
  // Lockdown is still switched on without operator status; the answer only warns that no removal
  // can be sent yet.
  if (lockdown_ && !operator_) answer += QByteArray(" ") + kNotOperator;
  Answer(asker, answer, out);
}

void Keeper::SetGreet(const Asker& asker, const QByteArray& args, Output& out) {
  if (args.isEmpty()) return Answer(asker, "Usage: greet on|off|TEXT", out);
  // The whole argument is folded, so "OFF" turns the greeting off, but "off now" is taken as
  // greeting text.
  const QByteArray word = FoldName(args);
  QByteArray greet;
  if (word == "off") {
    // The current greeting is remembered so that "greet on" can bring it back; greet stays empty,
    // which turns greeting off.
    if (!config_.Greet.isEmpty()) state_->lastGreet = config_.Greet;
  } else if (word == "on") {
    // "on" keeps a greeting already set, else the remembered one, else kDefaultGreet.
    greet = !config_.Greet.isEmpty()       ? config_.Greet
            : !state_->lastGreet.isEmpty() ? state_->lastGreet
                                           : QByteArray(kDefaultGreet);
  } else {
    if (args.size() > kMaxText) return Answer(asker, "That greeting is too long.", out);
    // whisper is true: a greeting may be a /w or /msg whisper, or an emote, but no other server
    // command.
    if (!MaySay(args, true)) {
      Answer(asker, "A greeting cannot be a server command.", out);
      Note(asker, Notice::Kind::Refused, "greet: a server command", {}, out);
      return;
    }
    greet = args;
  }
  // ConfigChanged is set only on a real change, so the host saves the config only when needed.
  if (greet != config_.Greet) {
    config_.Greet = greet;
    out.ConfigChanged = true;
  }
  Note(asker, Notice::Kind::Done, greet.isEmpty() ? QByteArray("greeting off") : "greeting: " + greet, {}, out);
  Answer(asker, greet.isEmpty() ? QByteArray("Greeting off.") : "Greeting on: " + greet, out);
}

void Keeper::SendMail(const Asker& asker, const QByteArray& args, Output& out) {
  const std::pair<QByteArray, QByteArray> words = SplitWord(args);
  const QByteArray name = words.first;
  const QByteArray text = words.second;
  const QByteArray account = AccountOf(name);
  // The mail text is everything after the name, already cleaned; a pattern or an empty text is
  // refused.
  if (!ValidName(name) || !ValidName(account) || IsPattern(account) || text.isEmpty()) {
    return Answer(asker, "Usage: mail NAME TEXT", out);
  }
  if (text.size() > kMaxText) return Answer(asker, "That mail is too long.", out);
  // Waiting mail is keyed by the recipient's folded account.
  const auto waiting = state_->mail.constFind(FoldName(account));
  if (waiting != state_->mail.constEnd() && qsizetype(waiting->size()) >= kMaxMailPerUser) {
    return Answer(asker, name + " has too much mail waiting.", out);
  }
  const QByteArray sender = Label(asker.via == Asker::Via::Owner, asker.Name);
  qsizetype inAll = 0;
  qsizetype fromSender = 0;
  // The total and the sender's share are counted over all waiting mail on each call.
  for (const std::vector<Mail>& mails : std::as_const(state_->mail)) {
    inAll += qsizetype(mails.size());
    for (const Mail& m : mails) fromSender += SameName(m.Sender, sender) ? 1 : 0;
  }
  if (inAll >= kMaxMailInAll) return Answer(asker, "The mailbox is full: no more mail until some is delivered.", out);
  if (asker.via != Asker::Via::Owner && fromSender >= kMaxMailPerSender) {
    return Answer(asker, "You have too much mail waiting: no more until some is delivered.", out);
  }
  // The Mail is shared by both lambdas, so KeepMail sees the same object that AddMail was given
  // and whatever AddMail set in it.
  auto mail = std::make_shared<Mail>(Mail{0, account, sender, text, clock_()});
  Store(
      out, [mail](UsersStore& store, StoreResult& result) { result.ok = store.AddMail(mail.get(), &result.error); },
      [this, asker, account, mail](const StoreResult& result, Output& later) {
        const Asker to = Reach(asker);
        if (!Saved(result.ok, result.error, to, later)) return;
        // The mail is added to the waiting mail only after the store confirms it. KeepMail skips
        // it when a reload already brought it in.
        KeepMail(*mail);
        Answer(to, "Mail for " + account + " saved.", later);
        Note(to, Notice::Kind::Done, "mail saved", account, later);
      });
}

void Keeper::SetTrigger(const Asker& asker, const QByteArray& args, Output& out) {
  // Only the first word is taken, so a trigger can never contain a space.
  const QByteArray trigger = SplitWord(args).first;
  // A leading / is refused, so a command line could never be read as a server command.
  if (trigger.isEmpty() || trigger.size() > kMaxTrigger || trigger.startsWith('/')) {
    return Answer(asker, "Usage: trigger X (up to 8 characters, not starting with /)", out);
  }
  // Like the greeting, ConfigChanged is set only when the trigger really changes.
  if (trigger != config_.Trigger) {
    config_.Trigger = trigger;
    out.ConfigChanged = true;
  }
  Note(asker, Notice::Kind::Done, "trigger: " + trigger, {}, out);
  // From this event on, commands must start with the new trigger.
  Answer(asker, "The trigger is " + trigger + " now.", out);
}

}  // namespace keeper
