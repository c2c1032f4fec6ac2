// SPDX-License-Identifier: GPL-3.0-or-later
// Friends and clans through the real component against the simulated chat
// server, which keeps them as the open-source server does: a friend's state
// is told only when asked, so the component's periodic asking keeps the list
// current; clan invitations travel from the inviter to the invitee and back;
// rank changes follow the clan's ranks.

#include "kit/event_recorder.h"
#include "kit/printers.h"
#include "kit/wait.h"
#include "simulation/sim_server.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace simulation;

namespace {

// One bot on the simulated server, in chat once constructed.
struct Bot {
  Quorvane q;
  kit::EventRecorder events{q};

  Bot(const SimServer& server, const QByteArray& name) {
    logOnToSimServer(q, server, name, "Clan Hall");
    q.Connect();
    EXPECT_TRUE(waitFor("JoinedChannel\tClan Hall\t0\tFalse")) << name.toStdString();
  }
  // Waits until an event line equal to `line` (or starting with it) has been raised.
  bool waitFor(const QByteArray& line) {
    return waitUntil([&] {
      for (const QByteArray& l : events.lines)
        if (l.startsWith(line)) return true;
      return false;
    });
  }
  QByteArrayList named(const QByteArray& name) const { return events.named(name); }
};

TEST(FriendsAndClans, AFriendComingOnlineAndMovingToAGameUpdatesTheList) {
  SimServer server;
  server.setChannelUsers(0);
  server.friendsAndClans().addFriend("Keeper", "Roamer");
  Bot bot(server, "Keeper");
  bot.q.setFriendUpdateInterval(1);
  bot.q.RequestFriendsList();
  ASSERT_TRUE(bot.waitFor("FriendListed\t0\tRoamer\toffline\t"));

  server.setPresence("Roamer", {true, 2, "Lobby", "PX3W"});
  ASSERT_TRUE(bot.waitFor("FriendUpdate\t0\tRoamer\tin chat\t\tW3XP\tLobby\t2\t0"));
  server.setPresence("Roamer", {true, 3, "ladder night", "PX3W"});
  EXPECT_TRUE(bot.waitFor("FriendUpdate\t0\tRoamer\tin a public game\t\tW3XP\tladder night\t3\t0"));
}

TEST(FriendsAndClans, FriendsAddedPromotedAndRemovedThroughTheServersCommands) {
  SimServer server;
  server.setChannelUsers(0);
  Bot bot(server, "Keeper");
  bot.q.RequestFriendsList();
  ASSERT_TRUE(bot.waitFor("FriendsList\t0"));
  EXPECT_TRUE(bot.q.AddFriend("One"));
  EXPECT_TRUE(bot.q.AddFriend("Two"));
  ASSERT_TRUE(bot.waitFor("FriendAdded\t1\tTwo\toffline"));
  EXPECT_TRUE(bot.q.PromoteFriend("Two"));
  ASSERT_TRUE(bot.waitFor("FriendMoved\t1\t0\tTwo"));
  EXPECT_TRUE(bot.q.RemoveFriend("One"));
  ASSERT_TRUE(bot.waitFor("FriendRemoved\t1\tOne"));
}

TEST(FriendsAndClans, AnInvitationSentAndAccepted) {
  SimServer server;
  server.setChannelUsers(0);
  server.friendsAndClans().addClan("SwZ", "Sub War Zone", "Chief", "war tonight");
  Bot chief(server, "Chief");
  ASSERT_TRUE(chief.waitFor("ClanInfo\tSwZ\t4\tchieftain"));
  Bot recruit(server, "Recruit");

  const qint32 cookie = chief.q.InviteToClan("Recruit");
  ASSERT_TRUE(recruit.waitFor("ClanInvitation\t"));
  const QByteArrayList invitation = recruit.named("ClanInvitation").first().split('\t');
  EXPECT_EQ(invitation.mid(2, 4), (QByteArrayList{"SwZ", "Sub War Zone", "Chief", "False"}));
  EXPECT_TRUE(recruit.q.AnswerClanInvitation(invitation[1].toInt(), true));

  EXPECT_TRUE(chief.waitFor("ClanResult\t" + QByteArray::number(cookie) + "\tInvite\tRecruit\t0\tSuccess\t"));
  EXPECT_TRUE(recruit.waitFor("ClanInfo\tSwZ\t0\tinitiate"));
  EXPECT_TRUE(chief.waitFor("ClanMemberUpdate\tRecruit\t0\tinitiate\t1\tonline\tClan Hall"));

  recruit.q.RequestClanMOTD();
  EXPECT_TRUE(recruit.waitFor("ClanMOTD\t1\twar tonight"));
  chief.q.RequestClanMembers();
  ASSERT_TRUE(chief.waitFor("ClanMemberList\t2\t2"));
  EXPECT_TRUE(chief.waitFor("ClanMember\tRecruit\t0\tinitiate\t1\tonline\tClan Hall"));
}

TEST(FriendsAndClans, ARankChangeByAnOfficerAndItsRefusalForALowerRank) {
  SimServer server;
  server.setChannelUsers(0);
  FriendsAndClans& clans = server.friendsAndClans();
  clans.addClan("SwZ", "Sub War Zone", "Chief");
  clans.addMember("SwZ", "Officer", 3);
  clans.addMember("SwZ", "Peon", 1);
  clans.addMember("SwZ", "Grunt", 2);
  Bot officer(server, "Officer");
  Bot peon(server, "Peon");

  const qint32 promoted = officer.q.SetClanRank("Peon", 2);
  EXPECT_TRUE(officer.waitFor("ClanResult\t" + QByteArray::number(promoted) + "\tRank\tPeon\t0\tSuccess\t"));
  EXPECT_TRUE(peon.waitFor("ClanRankChanged\t1\t2\tgrunt\tOfficer"));
  EXPECT_EQ(clans.rankOf("Peon"), 2);

  const qint32 refused = peon.q.SetClanRank("Grunt", 1);
  EXPECT_TRUE(peon.waitFor("ClanResult\t" + QByteArray::number(refused) +
                           "\tRank\tGrunt\t7\tNotAuthorized\tYour rank in the clan does not allow it.\t"));
  const qint32 tooHigh = officer.q.SetClanRank("Grunt", 3);
  EXPECT_TRUE(officer.waitFor("ClanResult\t" + QByteArray::number(tooHigh) + "\tRank\tGrunt\t7\tNotAuthorized"));
  EXPECT_EQ(clans.rankOf("Grunt"), 2);
}

TEST(FriendsAndClans, MembersLoggingOffAndRemovedAreTold) {
  SimServer server;
  server.setChannelUsers(0);
  FriendsAndClans& clans = server.friendsAndClans();
  clans.addClan("SwZ", "Sub War Zone", "Chief");
  clans.addMember("SwZ", "Wanderer", 1);
  Bot chief(server, "Chief");
  server.setPresence("Wanderer", {true, 2, "Lobby", "3RAW"});
  ASSERT_TRUE(chief.waitFor("ClanMemberUpdate\tWanderer\t1\tpeon\t1\tonline\tLobby"));
  server.setPresence("Wanderer", {});
  ASSERT_TRUE(chief.waitFor("ClanMemberUpdate\tWanderer\t1\tpeon\t0\toffline\t"));
  const qint32 cookie = chief.q.RemoveClanMember("Wanderer");
  EXPECT_TRUE(chief.waitFor("ClanResult\t" + QByteArray::number(cookie) + "\tRemove\tWanderer\t0\tSuccess"));
  EXPECT_TRUE(chief.waitFor("ClanMemberRemoved\tWanderer"));
  EXPECT_EQ(clans.clanOf("Wanderer"), "");
}

}  // namespace
