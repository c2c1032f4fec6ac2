// SPDX-License-Identifier: GPL-3.0-or-later
// Channel operators on the simulated chat server, as the open-source server
// has them: the first bot in a new channel is its temporary operator and may
// kick; a full operator may also ban and unban; a channel keeps its bans until
// it is empty; refusals and unknown users get that server's texts.

#include "kit/event_recorder.h"
#include "kit/printers.h"
#include "kit/wait.h"
#include "simulation/sim_server.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <memory>

using namespace simulation;

namespace {

const QByteArrayList kChannelEvents = {"JoinedChannel", "ServerInfo", "ServerError", "FlagsUpdate",
                                       "UserInChannel", "UserJoins",  "UserLeaves"};

// One bot on the simulated server; what it is told about its channel, in order.
struct Bot {
  Quorvane q;
  kit::EventRecorder events{q};
  int taken = 0;

  Bot(const SimServer& server, const QByteArray& name, const QByteArray& channel) {
    logOnToSimServer(q, server, name, channel);
    q.Connect();
  }
  // The channel events since the last call, waiting until there are `count`.
  QByteArrayList next(int count) {
    QByteArrayList seen;
    waitUntil([&] {
      for (; taken < events.lines.size(); ++taken) {
        const QByteArray& line = events.lines[taken];
        if (kChannelEvents.contains(line.left(line.indexOf('\t')))) seen.append(line);
      }
      return seen.size() >= count;
    });
    return seen;
  }
  // Sends a line; the channel events it brings.
  QByteArrayList says(const QByteArray& line, int count) {
    q.Send(line);
    return next(count);
  }
};

const SimUser kPest{"Pest", 0, 40, "RATS 0 0 0 0 0 0 0 0 RATS"};

TEST(Operators, TheFirstBotInANewChannelIsItsTemporaryOperatorAndMayKickButNotBan) {
  SimServer server;
  server.setChannelUsers(0);
  Bot first(server, "Ward", "Keep");
  EXPECT_EQ(first.next(4),
            (QByteArrayList{"JoinedChannel\tKeep\t0\tFalse", "ServerInfo\tyou are now tempOP for this channel\tFalse",
                            "FlagsUpdate\tWard\t2\tRATS 0 0 0 0 0 0 0 0 RATS\t20\tFalse",
                            "UserInChannel\tWard\t2\tStarcraft (0 wins).\t20\tSTAR\tFalse"}));
  Bot second(server, "Tag", "keep");
  EXPECT_EQ(second.next(2), (QByteArrayList{"JoinedChannel\tKeep\t0\tFalse",
                                            "UserInChannel\tTag\t0\tStarcraft (0 wins).\t20\tSTAR\tFalse"}));
  ASSERT_TRUE(server.userJoins("Keep", kPest));
  ASSERT_TRUE(server.userJoins("Elsewhere", {"Roamer", 0, 10, "RATS"}));
  EXPECT_EQ(first.next(1), QByteArrayList{"UserJoins\tPest\t0\tStarcraft (0 wins).\t40\tSTAR\tFalse"});
  second.next(1);

  const struct {
    Bot& bot;
    QByteArray line;
    QByteArray answer;
  } refusals[] = {
      {second, "/kick Pest", "ServerError\tYou have to be at least a Channel Operator or tempOP to use this command."},
      {first, "/ban Pest", "ServerError\tYou have to be at least a Channel Operator to use this command."},
      {first, "/unban Pest", "ServerError\tYou are not a channel operator."},
      {first, "/kick Nobody", "ServerError\tThat user is not logged in."},
      {first, "/kick roamer", "ServerError\tThat user is not in this channel."},
      {first, "/kick", "ServerInfo\tusage: /kick NAME [REASON]"},
  };
  for (const auto& row : refusals)
    EXPECT_EQ(row.bot.says(row.line, 1), QByteArrayList{row.answer + "\tFalse"}) << row.line.toStdString();

  EXPECT_EQ(first.says("/kick pest  spamming the channel", 2),
            (QByteArrayList{"ServerInfo\tPest has been kicked by Ward (spamming the channel).\tFalse",
                            "UserLeaves\tPest\t0\tFalse"}));
  EXPECT_EQ(second.next(2).first(), "ServerInfo\tPest has been kicked by Ward (spamming the channel).\tFalse");
  EXPECT_EQ(server.usersIn("Keep"), (QByteArrayList{"Ward", "Tag"}));
  EXPECT_TRUE(server.userJoins("Keep", kPest)) << "a kick is no ban";
  first.next(1);

  // A kicked bot lands in the void.
  EXPECT_EQ(first.says("/kick Tag", 1), QByteArrayList{"ServerInfo\tTag has been kicked by Ward.\tFalse"});
  EXPECT_EQ(second.next(3).last(), "JoinedChannel\tThe Void\t0\tFalse");
  EXPECT_FALSE(server.isInChannel("Keep", "Tag"));
}

TEST(Operators, AFullOperatorBansUntilTheChannelIsEmpty) {
  SimServer server;
  server.setChannelUsers(0);
  server.setOperator("Warden");
  server.setOperator("Chief");
  Bot warden(server, "Warden", "Keep");
  EXPECT_EQ(warden.next(2), (QByteArrayList{"JoinedChannel\tKeep\t0\tFalse",
                                            "UserInChannel\tWarden\t2\tStarcraft (0 wins).\t20\tSTAR\tFalse"}));
  Bot chief(server, "Chief", "Elsewhere");
  Bot other(server, "Rook", "Keep");
  other.next(2);
  ASSERT_TRUE(server.userJoins("Keep", kPest));
  ASSERT_TRUE(server.userJoins("Keep", {"Mage*Ghost", 2, 90, "PX2D"}));
  warden.next(2);

  const struct {
    QByteArray line;
    QByteArrayList answers;
  } rows[] = {
      {"/ban Pest flooding",
       {"ServerInfo\tPest has been banned by Warden (flooding).\tFalse", "UserLeaves\tPest\t0\tFalse"}},
      {"/ban Stranger", {"ServerInfo\tThat account doesn't currently exist.\tFalse"}},
      {"/ban Chief", {"ServerError\tYou cannot ban operators.\tFalse"}},
      {"/kick *Ghost", {"ServerError\tYou cannot kick operators.\tFalse"}},
      {"/unban pest", {"ServerInfo\tpest is no longer banned from this channel.\tFalse"}},
      {"/unban Pest", {"ServerError\tThat user is not banned.\tFalse"}},
      {"/ban Pest", {"ServerInfo\tPest has been banned by Warden.\tFalse", "UserLeaves\tPest\t0\tFalse"}},
      {"/ban Rook", {"ServerInfo\tRook has been banned by Warden.\tFalse"}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(warden.says(row.line, int(row.answers.size())), row.answers) << row.line.toStdString();
    if (row.line == "/unban pest") {
      EXPECT_TRUE(server.userJoins("Keep", kPest)) << "unbanned, Pest may come back";
      warden.next(1);
    }
  }
  EXPECT_TRUE(server.isBanned("Keep", "PEST"));
  EXPECT_FALSE(server.userJoins("Keep", kPest));
  EXPECT_EQ(other.next(4).last(), "JoinedChannel\tThe Void\t0\tFalse");
  EXPECT_EQ(other.says("/join Keep", 1), QByteArrayList{"ServerError\tYou are banned from that channel.\tFalse"});
  EXPECT_TRUE(server.userJoins("Elsewhere", kPest)) << "a ban holds in its own channel only";

  // The channel empties: its bans go with it, and the first to come back is its temporary operator.
  ASSERT_TRUE(server.userLeaves("Keep", "Mage*Ghost"));
  warden.says("/join Elsewhere", 1);
  ASSERT_TRUE(waitUntil([&] { return server.usersIn("Keep").isEmpty(); }));
  EXPECT_FALSE(server.isBanned("Keep", "Pest"));
  EXPECT_EQ(other.says("/join Keep", 2).value(1), "ServerInfo\tyou are now tempOP for this channel\tFalse");
  EXPECT_TRUE(server.userJoins("Keep", kPest));
}

// In the lively channel (whose users are in every channel) nobody comes first;
// a full operator removes its users like anyone, and not its operators.
TEST(Operators, TheLivelyChannelsUsersCanBeKickedAndBanned) {
  SimServer server;
  server.startChannelLife(60'000);
  server.setOperator("Warden");
  Bot warden(server, "Warden", "Town");
  const QByteArrayList joined = warden.next(3);
  EXPECT_EQ(joined.mid(1, 2),
            (QByteArrayList{"ServerInfo\t" + QByteArray("Welcome to Dravel's simulated chat server: "
                                                        "everyone here is made up, and nothing leaves "
                                                        "this computer.\tFalse"),
                            "UserInChannel\tWarden\t2\tStarcraft (0 wins).\t20\tSTAR\tFalse"}));
  EXPECT_EQ(warden.says("/kick Brisa", 1), QByteArrayList{"ServerError\tYou cannot kick operators.\tFalse"});
  EXPECT_EQ(warden.says("/kick aldric", 2),
            (QByteArrayList{"ServerInfo\tAldric has been kicked by Warden.\tFalse", "UserLeaves\tAldric\t0\tFalse"}));
  EXPECT_FALSE(server.channelLife()->isPresent("Aldric"));
  EXPECT_EQ(warden.says("/ban Aldric", 1), QByteArrayList{"ServerInfo\tAldric has been banned by Warden.\tFalse"});
  EXPECT_EQ(warden.says("/ban Kestrel rude", 2),
            (QByteArrayList{"ServerInfo\tKestrel has been banned by Warden (rude).\tFalse",
                            "UserLeaves\tKestrel\t0\tFalse"}));
  EXPECT_TRUE(server.isBanned("Town", "kestrel"));
}

// With the open-source server's flood quota on, a burst of lines is warned
// about and ends in a disconnection; every line is recorded.
TEST(Operators, TheFloodQuotaWarnsAndDisconnects) {
  SimServer server;
  server.setChannelUsers(0);
  server.setFloodQuota(true);
  Bot bot(server, "Chatty", "Keep");
  bot.next(4);
  for (int i = 0; i < 8; ++i) bot.q.Send("line " + QByteArray::number(i));
  ASSERT_TRUE(waitUntil([&] { return server.quotaDisconnects() == 1; }));
  EXPECT_EQ(server.warnings(), 3);
  ASSERT_GE(server.lines().size(), 7);
  EXPECT_EQ(server.lines()[0].text, "/join Keep");
  EXPECT_EQ(server.lines()[0].bot, "Chatty");
  EXPECT_TRUE(server.lines()[3].said);
  EXPECT_FALSE(server.lines()[4].said);
  EXPECT_EQ(bot.next(3).first(), "ServerError\tYour message quota has been exceeded!\tFalse");
}

}  // namespace
