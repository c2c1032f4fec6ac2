// SPDX-License-Identifier: GPL-3.0-or-later
// Commands the keeper does not know itself (user scripts' commands): its rank
// rules, its help and its ways of answering cover them, and they never shadow
// its own.

#include "keeper_script.h"

#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace keeper_test;
using keeper::ExtraCommand;
using keeper::Keeper;

namespace {

// Offers "dice" (rank 0), "vip" (rank 50) and a "kick" that must never run;
// each run is written down, and answered with what the test set.
struct FakeCommands final : keeper::ExtraCommands {
  QByteArrayList runs;
  QByteArray answer = "rolled 4";

  std::optional<ExtraCommand> FindCommand(const QByteArray& name) const override {
    for (const ExtraCommand& command : Commands()) {
      if (command.Name == name) return command;
    }
    return std::nullopt;
  }
  std::vector<ExtraCommand> Commands() const override {
    return {{"dice", 0, "rolls a die"}, {"vip", 50, {}}, {"kick", 0, "not this one"}};
  }
  void RunCommand(const QByteArray& name, const QByteArray& asker, int rank, bool owner, const QByteArray& args,
                  Answer reply) override {
    runs.append(name + " by " + (owner ? QByteArray("owner") : asker) + " rank " + QByteArray::number(rank) + ": " +
                args);
    reply(answer);
  }
};

struct Kept {
  QTemporaryDir dir;
  std::unique_ptr<keeper::SqliteUsersStore> store;
  std::unique_ptr<Keeper> keeper;
  std::shared_ptr<FakeCommands> commands = std::make_shared<FakeCommands>();

  Kept() {
    QString error;
    store = keeper::SqliteUsersStore::Open(dir.filePath("users.db"),
                                           keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    EXPECT_TRUE(store->PutEntry({"Member", 20, false, false, {}, "seed", 1}, &error));
    EXPECT_TRUE(store->PutEntry({"Boss", 60, false, false, {}, "seed", 1}, &error));
    keeper = std::make_unique<Keeper>(*store, keeper::KeeperConfig{}, [] { return qint64(1); });
    EXPECT_TRUE(keeper->Load(&error));
    keeper->SetExtraCommands(commands);
    keeper->LoggedOnAs("Keeper");
    keeper->JoinedChannel("Clan Test");
  }

  QByteArrayList lines(const keeper::Output& out) {
    QByteArrayList rendered;
    for (const keeper::Action& a : out.Actions) rendered.append(Render(a));
    for (const keeper::Notice& n : out.Notices) rendered.append(Render(n));
    return rendered;
  }
};

TEST(ExtraCommands, RunUnderTheKeepersRankRulesAndAnswerLikeItsOwn) {
  Kept kept;
  Keeper& k = *kept.keeper;
  const std::pair<std::function<keeper::Output()>, QByteArrayList> steps[] = {
      // Rank 0 is for anyone, strangers too; the answer goes where the question came from.
      {[&] { return k.UserTalk("Stranger", ".dice 2d6"); }, {"say: rolled 4"}},
      {[&] { return k.WhisperFromUser("Stranger", ".DICE"); }, {"say: /w Stranger rolled 4"}},
      // Above a stranger's rank: not even answered, like the keeper's own commands.
      {[&] { return k.UserTalk("Stranger", ".vip"); }, {}},
      {[&] { return k.UserTalk("Member", ".vip"); },
       {"say: You need rank 50 for vip.", "refused Member: vip: rank 20 is too low"}},
      {[&] { return k.WhisperFromUser("Boss", ".vip now"); }, {"say: /w Boss rolled 4"}},
      {[&] { return k.OwnerLine(".vip"); }, {"answer owner: rolled 4"}},
      // The keeper's own kick is the one that runs.
      {[&] { return k.UserTalk("Stranger", ".kick Member"); }, {}},
      {[&] { return k.UserTalk("Member", ".help"); },
       {"say: Commands: find, whoami, mail, members, motd, rules, help, dice. Try help COMMAND."}},
      {[&] { return k.UserTalk("Member", ".help dice"); }, {"say: Usage: .dice (rank 0): rolls a die."}},
      {[&] { return k.UserTalk("Member", ".help vip"); }, {"say: Usage: .vip (rank 50)."}},
      {[&] { return k.UserTalk("Stranger", ".nothing"); }, {}},
  };
  for (const auto& [event, expected] : steps) EXPECT_EQ(kept.lines(event()), expected);
  EXPECT_EQ(kept.commands->runs, (QByteArrayList{"dice by Stranger rank 0: 2d6", "dice by Stranger rank 0: ",
                                                 "vip by Boss rank 60: now", "vip by owner rank 101: "}));
}

// An answer is one chat line a line: no control bytes, empty lines dropped,
// ten at most; no answer, nothing said. Each is chat: the bot's chat path
// never lets it be read as a server command.
TEST(ExtraCommands, AnswersAreCleanLines) {
  Kept kept;
  Keeper& k = *kept.keeper;
  kept.commands->answer = QByteArray("one\n\n/ban Boss\nnul\0byte\r", 24);
  EXPECT_EQ(kept.lines(k.UserTalk("Stranger", ".dice")),
            (QByteArrayList{"say: one", "say: /ban Boss", "say: nul byte"}));
  kept.commands->answer = QByteArray("line\n").repeated(15);
  EXPECT_EQ(kept.lines(k.WhisperFromUser("Stranger", ".dice")).size(), 10);
  kept.commands->answer.clear();
  EXPECT_EQ(kept.lines(k.UserTalk("Stranger", ".dice")), QByteArrayList{});
  k.SetExtraCommands(nullptr);
  EXPECT_EQ(kept.lines(k.UserTalk("Stranger", ".dice")), QByteArrayList{});
}

TEST(ExtraCommands, OwnCommandNamesAreTheOnesHelpLists) {
  Kept kept;
  kept.keeper->SetExtraCommands(nullptr);
  const keeper::Output out = kept.keeper->OwnerLine(".help");
  ASSERT_EQ(out.Notices.size(), 1u);
  QByteArray names = out.Notices[0].What;
  names = names.mid(names.indexOf(':') + 2);
  names.chop(QByteArray(". Try help COMMAND.").size());
  const QByteArrayList own = names.split(',');
  EXPECT_EQ(own.size(), 34);
  for (const QByteArray& name : own) EXPECT_TRUE(Keeper::IsOwnCommand(name.trimmed().toUpper())) << name.data();
  EXPECT_FALSE(Keeper::IsOwnCommand("dice"));
}

}  // namespace
