// SPDX-License-Identifier: GPL-3.0-or-later
// The keeper's rules as a table of conversations: one bot named Keeper in
// "Clan Test" (an operator unless a row says not), a few regulars in its users
// database, rules given by the owner's commands, events in and the lines and
// notices out; then the kicks and bans the history kept, read back from the
// store.

#include "keeper_script.h"

#include "keeper/rules/rule_book.h"
#include "keeper/users_store.h"

#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace keeper_test;
using keeper::Entry;
using keeper::Keeper;
using keeper::SqliteUsersStore;
using keeper::UserFacts;

namespace {

constexpr qint32 kOp = Keeper::kOperatorFlag;
qint64 gNow = 0;  // the keeper's clock: it moves only when a step waits

std::vector<Entry> Regulars() {
  return {{"Bob", 80, false, false, {}, "seed", 1},
          {"Frank", 20, false, false, {}, "seed", 1},
          {"Hank", 1, false, false, {}, "seed", 1},
          {"Safe*", 0, true, false, {}, "seed", 1}};
}

Step JoinsAs(QByteArray n, UserFacts facts) {
  return Event("joins " + n + " on " + facts.Product,
               [n, facts](Keeper& k) { return k.UserJoins(n, facts.Flags, facts); });
}
Step InAs(QByteArray n, UserFacts facts) {
  return Event("in " + n + " on " + facts.Product,
               [n, facts](Keeper& k) { return k.UserInChannel(n, facts.Flags, facts); });
}
Step Info(QByteArray t) {
  return Event("info " + t, [t](Keeper& k) { return k.ServerInfo(t); });
}
// Time passes; the host's heartbeat comes.
Step Wait(qint64 seconds) {
  return Event("wait " + QByteArray::number(seconds) + " s", [seconds](Keeper& k) {
    gNow += seconds * 1000;
    return k.Heartbeat();
  });
}
// Several lines said in a row, a second apart; only the last one's output is checked.
Step Lines(QByteArray n, int count) {
  return Event(n + " says " + QByteArray::number(count) + " lines", [n, count](Keeper& k) {
    keeper::Output out;
    for (int i = 0; i < count; ++i) {
      gNow += 1000;
      out = k.UserTalk(n, "line " + QByteArray::number(i));
    }
    return out;
  });
}

const UserFacts kChat{"CHAT", "TAHC", 0, 0};
const UserFacts kOldWarcraft{"W2BN", "NB2W 0 0 0 0 0 0 0 0 NB2W", 50, 0};
UserFacts Warcraft3(int level) { return {"WAR3", "3RAW 1R3W " + QByteArray::number(level), 50, 0}; }
UserFacts Ping(qint32 ms, qint32 flags = 0) { return {"STAR", "RATS 0 0 0 0 0 0 0 0 RATS", ms, flags}; }

struct RulesConversation {
  std::string name;
  bool op;
  std::vector<Step> steps;
  QByteArrayList history;  // the kicks and bans recorded, oldest first
};

void PrintTo(const RulesConversation& c, std::ostream* os) { *os << c.name; }

std::vector<RulesConversation> Conversations() {
  return {
      {"PhraseRemovesWhoSaysOrEmotesIt",
       true,
       {Owner(".phrase add \"free gold\" Spam")
            .Notes({"answer owner: Phrase \"free gold\" removes who says it (rule 1).",
                    "done owner: Phrase \"free gold\" removes who says it (rule 1)"}),
        In("Seller"), In("Emoter"), In("Frank"), In("Safe1"),
        Talk("Seller", "get FREE gold at example").Gives({"remove Seller: /kick Seller Spam"}),
        Emote("Emoter", "has free gold").Gives({"remove Emoter: /kick Emoter Spam"}), Talk("Frank", "free gold"),
        Talk("Safe1", "free gold"), Talk("Keeper", "free gold"), Talk("Other", "gold free"),
        Owner(".history seller")
            .Notes({"answer owner: 2023-11-14 22:13 kick Seller by phrase rule 1 in Clan Test: Spam"})},
       {"kick Seller by phrase rule 1: Spam", "kick Emoter by phrase rule 1: Spam"}},

      {"ProductRemovedOnSightAndWhenTheRuleComes",
       true,
       {InAs("Oldie", kOldWarcraft), Owner(".product add w2bn Old game").Gives({"remove Oldie: /ban Oldie Old game"}),
        JoinsAs("Warrior", kOldWarcraft).Gives({"remove Warrior: /ban Warrior Old game"}),
        JoinsAs("Hank", kOldWarcraft), JoinsAs("Safe2", kOldWarcraft), JoinsAs("Chatter", kChat)},
       {"ban Oldie by product rule 1: Old game", "ban Warrior by product rule 1: Old game"}},

      {"LevelRuleReadsTheStatstring",
       true,
       {Owner(".level war3 10"), JoinsAs("Newbie", Warcraft3(3)).Gives({"remove Newbie: /kick Newbie Level below 10"}),
        JoinsAs("Veteran", Warcraft3(10)), JoinsAs("Frank", Warcraft3(1)), JoinsAs("Chatter", kChat),
        JoinsAs("Blank", {"WAR3", "", 0, 0})},
       {"kick Newbie by level rule 1: Level below 10"}},

      {"PingRuleWithNoUdp",
       true,
       {Owner(".pinglimit 400 noudp Lag"), JoinsAs("Laggy", Ping(401)).Gives({"remove Laggy: /kick Laggy Lag"}),
        JoinsAs("Plug", Ping(20, UserFacts::kNoUdpFlag)).Gives({"remove Plug: /kick Plug Lag"}),
        JoinsAs("Unmeasured", Ping(-1)).Gives({"remove Unmeasured: /kick Unmeasured Lag"}), JoinsAs("Quick", Ping(400)),
        JoinsAs("Bob", Ping(900)), JoinsAs("Safe3", Ping(900))},
       {"kick Laggy by ping rule 1: Lag", "kick Plug by ping rule 1: Lag", "kick Unmeasured by ping rule 1: Lag"}},

      {"WithoutOperatorStatusRulesWaitForIt",
       false,
       {Owner(".phrase add spam*"), Owner(".product add W2BN"), Owner(".flood talk 1 10"),
        JoinsAs("Warrior", kOldWarcraft), Talk("Spammer", "spam spam"), Lines("Chatty", 5),
        Flags("Keeper", kOp)
            .Gives({"remove Warrior: /ban Warrior W2BN is not welcome here"})
            .Notes({"done on-sight: channel operator in Clan Test"})},
       {"ban Warrior by product rule 2: W2BN is not welcome here"}},

      {"FloodWarnsThenKicksThenBans",
       true,
       {Owner(".flood talk 3 10"), In("Chatty"), In("Frank"), Lines("Chatty", 3),
        Lines("Chatty", 1)
            .Gives({"say: /w Chatty You are talking too fast: slow down or be kicked."})
            .Notes({"done on-sight -> Chatty: warned (Flooding)"}),
        Lines("Chatty", 3), Lines("Chatty", 1).Gives({"remove Chatty: /kick Chatty Flooding"}), Leaves("Chatty"),
        Wait(600), Joins("Chatty"), Lines("Chatty", 4).Gives({"remove Chatty: /ban Chatty Flooding"}),
        Lines("Frank", 20), Lines("Keeper", 20), Lines("Safe4", 20)},
       {"kick Chatty by flood rule 1: Flooding", "ban Chatty by flood rule 1: Flooding"}},

      {"SlowTalkIsNoFlood",
       true,
       {Owner(".flood talk 3 10"), In("Steady"), Lines("Steady", 3), Wait(8), Lines("Steady", 3), Wait(8),
        Lines("Steady", 3)},
       {}},

      {"JoinFloodCountsJoinsAndLeaves",
       true,
       {Owner(".flood join 3 60"),
        Joins("Door"),
        Leaves("Door"),
        Joins("Door"),
        Leaves("Door"),
        Joins("Door")
            .Gives({"say: /w Door You are joining and leaving too fast: slow down or be kicked."})
            .Notes({"done on-sight -> Door: warned (Joining and leaving too fast)"}),
        Leaves("Door"),
        Joins("Door"),
        Leaves("Door"),
        Joins("Door").Gives({"remove Door: /kick Door Joining and leaving too fast"}),
        Leaves("Door"),
        Joins("Door"),
        Leaves("Door"),
        Joins("Door").Gives({"remove Door: /ban Door Joining and leaving too fast"}),
        Joins("Hank"),
        Leaves("Hank"),
        Joins("Hank"),
        Leaves("Hank"),
        Joins("Hank"),
        Leaves("Hank"),
        Joins("Hank")},
       {"kick Door by flood rule 1: Joining and leaving too fast",
        "ban Door by flood rule 1: Joining and leaving too fast"}},

      {"IdleOnTheKeepersClock",
       true,
       {Owner(".idle 5"), In("Sleepy"), In("Talker"), In("Frank"), In("Safe5"), Wait(240), Talk("Talker", "still here"),
        Wait(58), Wait(2).Gives({"remove Sleepy: /kick Sleepy Idle for 5 minutes"}), Wait(236),
        Wait(4).Gives({"remove Talker: /kick Talker Idle for 5 minutes"}), Wait(3600)},
       {"kick Sleepy by idle rule 1: Idle for 5 minutes", "kick Talker by idle rule 1: Idle for 5 minutes"}},

      {"ProtectionRemovesWhoRemovedTheProtected",
       true,
       {Owner(".protect on"), In("Bully"), In("Hank"), In("Stranger"), In("Bob"),
        Info("Safe6 has been kicked by Bully.")
            .Gives({"remove Bully: /kick Bully Protection"})
            .Notes({"done on-sight -> Bully: kicked Safe6; removing who did it",
                    "done on-sight -> Bully: kicked (Protection)"}),
        Info("Frank has been kicked by Bob (behave)."), Info("Stranger has been kicked by Frank."),
        Info("Frank was banned by Hank (bye).").Gives({"remove Hank: /kick Hank Protection"}),
        Info("Frank was kicked out of the channel by Safe7.")},
       {"kick Bully by protection rule 1: Protection", "kick Hank by protection rule 1: Protection"}},

      {"KickedBotRejoinsAndRemovesWhoKickedIt",
       true,
       {Owner(".protect on"), In("Rogue"), Info("Keeper has been kicked by Rogue."),
        Enter("The Void").Gives({"command: /join Clan Test"}), Enter("Clan Test"), In("Keeper", kOp),
        In("Rogue").Gives({"remove Rogue: /kick Rogue Protection"}), Info("Keeper has been kicked by Bob."),
        Enter("The Void").Gives({"command: /join Clan Test"}), Enter("Clan Test"), In("Keeper", kOp), In("Bob")},
       {"kick Rogue by protection rule 1: Protection"}},

      {"RulesAreListedAndRemovedWithinRanks",
       true,
       {Owner(".phrase add spam* Spam"), Owner(".level d2 20"), Owner(".flood talk 5 10"), Owner(".protect on"),
        Owner(".rules").Notes(
            {"answer owner: #1 phrase \"spam*\" (Spam) by owner", "answer owner: #2 level D2 below 20 by owner",
             "answer owner: #3 flood talk more than 5 in 10 s by owner", "answer owner: #4 protection on by owner"}),
        Whisper("Frank", ".rules level").Gives({"say: /w Frank #2 level D2 below 20 by owner"}),
        Whisper("Hank", ".rules").Gives({"say: /w Hank You need rank 20 for rules."}),
        Whisper("Hank", ".phrase add y").Gives({"say: /w Hank You need rank 70 for phrase."}),
        Whisper("Bob", ".rule del 1").Gives({"say: /w Bob You cannot remove rule 1: its author ranks above you."}),
        Whisper("Bob", ".phrase add x").Gives({"say: /w Bob Phrase \"x\" removes who says it (rule 5)."}),
        Whisper("Bob", ".rule del 5").Gives({"say: /w Bob Rule 5 removed."}),
        Owner(".rule del 1").Notes({"answer owner: Rule 1 removed.", "done owner: Rule 1 removed"}),
        Owner(".rule del 1").Notes({"answer owner: No rule 1."}),
        Owner(".phrase add \"unclosed")
            .Notes({"answer owner: Usage: phrase add PATTERN|\"A PHRASE\" [REASON], phrase del ID"}),
        Owner(".level WAR3 abc").Notes({"answer owner: Usage: level WAR3|D2 LEVEL [REASON], level WAR3|D2 off"}),
        Owner(".product add W2BNX")
            .Notes(
                {"answer owner: Usage: product add CODE [REASON], product del CODE (CODE as W2BN, D2DV, WAR3, ...)"}),
        Owner(".rules phrase").Notes({"answer owner: No phrase rules."})},
       {}},
  };
}

class RulesConversations : public ::testing::TestWithParam<RulesConversation> {};

TEST_P(RulesConversations, GiveTheScriptedLinesAndHistory) {
  const RulesConversation& conversation = GetParam();
  QTemporaryDir dir;
  QString error;
  auto store = SqliteUsersStore::Open(dir.filePath("users.db"), SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  ASSERT_TRUE(store) << error.toStdString();
  for (const Entry& entry : Regulars()) ASSERT_TRUE(store->PutEntry(entry, &error)) << error.toStdString();
  gNow = 1'700'000'000'000;
  Keeper keeper(*store, {}, [] { return gNow; });
  ASSERT_TRUE(keeper.Load(&error)) << error.toStdString();

  std::vector<Step> steps{Logon("Keeper"), Enter("Clan Test"), In("Keeper", conversation.op ? kOp : 0)};
  steps.insert(steps.end(), conversation.steps.begin(), conversation.steps.end());
  for (const Step& step : steps) RunStep(step, keeper);

  std::vector<keeper::HistoryRow> rows;
  ASSERT_TRUE(store->ReadHistory({}, 100, &rows, &error)) << error.toStdString();
  QByteArrayList removals;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (row->Action != "kick" && row->Action != "ban") continue;
    EXPECT_EQ(row->Channel, "Clan Test");
    EXPECT_EQ(row->Bot, "Keeper");
    removals << row->Action + ' ' + row->Target + " by " + row->Actor + ": " + row->Reason;
  }
  EXPECT_EQ(removals, conversation.history);
}

INSTANTIATE_TEST_SUITE_P(Keeper, RulesConversations, ::testing::ValuesIn(Conversations()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
