// SPDX-License-Identifier: GPL-3.0-or-later
// A bot's user store, its history and the two rebuilds of the window from them.

#include "client/bot_data.h"
#include "client/colours.h"
#include "client/image_list.h"
#include "client_fixture.h"

#include <QListWidget>
#include <QTextEdit>

using namespace dravel;
using namespace clientkit;

namespace {

// Builds a record with fixed level 10, description "desc" and product "STAR", so the tests'
// records differ only in name, flags and icon; the aggregate order is name, icon, flags.
ChannelUser user(const QString& name, qint32 flags = 0, qint16 icon = 4) {
  return {name, icon, flags, 10, "desc", "STAR"};
}

// Names in the store's own order, which is the order that ChangeFlags and FillUserList work from.
QStringList names(const BotData& bot) {
  QStringList all;
  for (const ChannelUser& u : bot.users()) all << u.name;
  return all;
}

QStringList listText(const QListWidget& list) {
  QStringList all;
  for (int row = 0; row < list.count(); ++row) all << list.item(row)->text();
  return all;
}

// "*Bob" and "bob" share the key of "Bob" once the star and letter case are dropped, so both
// additions are ignored and the first record, with icon 4, stays.
TEST(UserStore, KeysIgnoreStarsAndLetterCase) {
  BotData bot;
  bot.AddUser(user("Bob", 0, 4));
  bot.AddUser(user("*Bob", 0, 7));
  bot.AddUser(user("bob", 0, 9));
  bot.AddUser(user("Ann"));
  EXPECT_EQ(names(bot), (QStringList{"Bob", "Ann"}));
  EXPECT_EQ(bot.getuserd("BOB").icon, 4) << "the first record stays";
  EXPECT_EQ(bot.UserCount(), 2);

  // Removal strips the star and folds case in the same way; removing an unknown name does nothing.
  bot.RemoveUser("*bob");
  EXPECT_EQ(names(bot), (QStringList{"Ann"}));
  bot.AddUser(user("*Cid"));
  bot.RemoveUser("Cid");
  bot.RemoveUser("Nobody");
  EXPECT_EQ(names(bot), (QStringList{"Ann"}));
}

// The stored key drops the star inside "Char*Acct" and folds case, but getuserd only folds case
// ("BOB" found Bob above), so "Char*Acct" misses and returns an empty record.
TEST(UserStore, GetuserdLooksUpTheKeyAsGiven) {
  BotData bot;
  bot.AddUser({"Char*Acct", 7, 0x10, 120, "Diablo II", "D2DV"});
  EXPECT_EQ(bot.getuserd("characct"), (ChannelUser{"Char*Acct", 7, 0x10, 120, "Diablo II", "D2DV"}));
  EXPECT_EQ(bot.getuserd("Char*Acct"), ChannelUser{}) << "no star is removed from the looked-up name";
}

TEST(UserStore, OperatorsFlagMovesTheUserToTheEndAndOtherFlagsKeepThePlace) {
  BotData bot;
  for (const char* name : {"A", "B", "C"}) bot.AddUser(user(name));
  // Flag 0x02 moves A from first to last and takes the new icon 12; flags 0x01 and 0x10 below
  // update the record where it stands.
  bot.ChangeFlags(0x02, "*a", 12);
  EXPECT_EQ(names(bot), (QStringList{"B", "C", "A"}));
  EXPECT_EQ(bot.getuserd("a"), (ChannelUser{"A", 12, 0x02, 10, "desc", "STAR"}));
  bot.ChangeFlags(0x01, "b", 14);
  bot.ChangeFlags(0x10, "A", 1);
  EXPECT_EQ(names(bot), (QStringList{"B", "C", "A"})) << "as the window's list keeps them";
  EXPECT_EQ(bot.getuserd("b").flags, 0x01);

  bot.ChangeFlags(0x02, "Nobody", 12);
  EXPECT_EQ(names(bot), (QStringList{"B", "C", "A"})) << "an unknown name adds nobody";
  EXPECT_EQ(bot.getuserd("Nobody"), ChannelUser{});

  bot.ClearUserList();
  EXPECT_EQ(bot.UserCount(), 0);
  EXPECT_EQ(bot.getuserd("b"), ChannelUser{});
}

// Flagged users (0x01 or 0x02) go on top in reverse store order and the rest follow in store
// order: store A,B,C,D gives C,A then B,D.
TEST(UserStore, FillUserListPutsOperatorsOnTopInReverseOrder) {
  ImageList images;
  QListWidget list;
  list.addItem("stale");
  BotData bot;
  // An empty store still clears the list, so the stale row is removed.
  bot.FillUserList(list, images);
  EXPECT_EQ(list.count(), 0);

  bot.AddUser(user("A", 0x02, 12));
  bot.AddUser(user("B", 0x00, 4));
  bot.AddUser(user("C", 0x01, 14));
  bot.AddUser(user("D", 0x10, 1));
  bot.FillUserList(list, images);
  EXPECT_EQ(listText(list), (QStringList{"C", "A", "B", "D"}));
  EXPECT_EQ(list.item(0)->icon().cacheKey(), images.icon(14).cacheKey());
  EXPECT_EQ(list.item(3)->icon().cacheKey(), images.icon(1).cacheKey());

  // B moves to the end of the store (A,C,D,B); the flagged users A,C,B reverse to B,C,A, and D
  // follows.
  bot.ChangeFlags(0x02, "B", 12);
  bot.FillUserList(list, images);
  EXPECT_EQ(listText(list), (QStringList{"B", "C", "A", "D"}));
}

TEST(History, KeepsAtMost200EntriesDroppingTwoAtATime) {
  BotData bot;
  auto entry = [](int i) { return ChatLine{{colours::White, QString::number(i)}}; };
  for (int i = 1; i <= 200; ++i) bot.addbuffer(entry(i));
  ASSERT_EQ(bot.history().size(), 200);

  struct Step {
    int added;
    qsizetype size;
    int oldest;
  };
  // Entry 201 pushes the count past 200 and the two oldest go (1 and 2), leaving 199 with oldest
  // 3; 202 refills to 200; 203 drops 3 and 4.
  const Step steps[] = {{201, 199, 3}, {202, 200, 3}, {203, 199, 5}, {204, 200, 5}};
  for (const Step& s : steps) {
    bot.addbuffer(entry(s.added));
    EXPECT_EQ(bot.history().size(), s.size) << "after entry " << s.added;
    EXPECT_EQ(bot.history().first(), entry(s.oldest)) << "after entry " << s.added;
    EXPECT_EQ(bot.history().last(), entry(s.added));
  }
}

TEST(History, FillChatReplaysEntriesOfOneToFourRunsOnly) {
  QTextEdit view;
  BotData bot;
  view.setPlainText("old");
  // Filling clears the view first, so with no history the old text is gone.
  bot.FillChat(view);
  EXPECT_TRUE(view.toPlainText().isEmpty());

  const ChatLine four{{colours::Teal, "a"}, {colours::White, "b"}, {colours::Peach, "c"}, {colours::Red, "d\r\n"}};
  ChatLine five = four;
  five.prepend({colours::Cyan, "x"});
  bot.addbuffer({{colours::White, "[12:00:00] "}});
  bot.addbuffer(four);
  // The five-run entry and the empty entry fall outside one to four runs and are not replayed.
  bot.addbuffer(five);
  bot.addbuffer({});
  bot.addbuffer({{colours::Ochre, "end\r\n"}});
  bot.FillChat(view);
  EXPECT_EQ(viewRuns(view), merged({{{colours::White, "[12:00:00] "}}, four, {{colours::Ochre, "end\r\n"}}}));
}

}  // namespace
