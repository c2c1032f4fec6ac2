// SPDX-License-Identifier: GPL-3.0-or-later
// A keeper wired to the real component, in a clan on the simulated chat
// server: its clan ranks stand for keeper ranks, its officers change members'
// clan ranks by whispering the keeper, and what neither they nor the bot may
// do is refused, by the keeper or by the server.

#include "kit/event_recorder.h"
#include "kit/wait.h"
#include "keeper/keeper_adapter.h"
#include "keeper/sqlite_users_store.h"
#include "simulation/sim_server.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace simulation;

namespace {

struct ClanBot {
  SimServer server;
  FriendsAndClans& clans = server.friendsAndClans();
  QTemporaryDir dir;
  std::unique_ptr<keeper::SqliteUsersStore> store;
  std::unique_ptr<keeper::Keeper> keeper;
  Quorvane q;
  std::unique_ptr<keeper::KeeperAdapter> adapter;
  std::unique_ptr<kit::EventRecorder> events;

  ClanBot() {
    server.setChannelUsers(0);
    server.setRecording(true);
    clans.addClan("SwZ", "Sub War Zone", "Warden");
    clans.addMember("SwZ", "Officer", 3);
    clans.addMember("SwZ", "Gruntz", 2);
    clans.addMember("SwZ", "Peony", 1);
    clans.addMember("SwZ", "Fresh", 0);
    QString error;
    store = keeper::SqliteUsersStore::Open(dir.filePath("users.db"),
                                           keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    EXPECT_TRUE(store) << error.toStdString();
    keeper::KeeperConfig config;
    config.ClanRanks = keeper::ParseClanRanks("Shaman 90, Grunt 40, Peon 20", nullptr).value();
    keeper = std::make_unique<keeper::Keeper>(*store, config, [] { return qint64(1'750'000'000'000); });
    EXPECT_TRUE(keeper->Load(&error)) << error.toStdString();
    logOnToSimServer(q, server, "Warden", "Clan Hall");
    adapter = std::make_unique<keeper::KeeperAdapter>(*keeper, q);
    events = std::make_unique<kit::EventRecorder>(q);  // hears each event after the keeper
    q.Connect();
  }

  // Until the bot has said this line.
  bool said(const QByteArray& text) {
    return waitUntil([&] {
      for (const SimServer::Line& line : server.lines()) {
        if (line.bot == "Warden" && line.text == text) return true;
      }
      return false;
    });
  }
  bool heard(const QByteArray& start) {
    return waitUntil([&] {
      for (const QByteArray& line : events->lines) {
        if (line.startsWith(start)) return true;
      }
      return false;
    });
  }
};

TEST(ClanKeeping, AnOfficerPromotesAMemberAndIsRefusedWhatTheirRankDoesNotAllow) {
  ClanBot bot;
  ASSERT_TRUE(bot.heard("ClanMember\tFresh\t0"));

  // A Shaman, mapped to 90, promotes a Peon; the roster follows the server.
  ASSERT_TRUE(bot.server.userWhispers("Officer", "Warden", ".promote Peony"));
  EXPECT_TRUE(bot.said("/w Officer Peony is a Grunt now."));
  EXPECT_EQ(bot.clans.rankOf("Peony"), 2);
  ASSERT_TRUE(bot.heard("ClanMemberUpdate\tPeony\t2"));

  // A Grunt (40) may not promote; a Shaman makes no Shaman.
  ASSERT_TRUE(bot.server.userWhispers("Gruntz", "Warden", ".promote Peony"));
  EXPECT_TRUE(bot.said("/w Gruntz You need rank 90 for promote."));
  ASSERT_TRUE(bot.server.userWhispers("Officer", "Warden", ".promote Gruntz"));
  EXPECT_TRUE(bot.said("/w Officer You cannot make Gruntz a Shaman: it is not below your clan rank."));
  EXPECT_EQ(bot.clans.rankOf("Gruntz"), 2);

  // The server's own refusal comes back to the asker with its sentence.
  ASSERT_TRUE(bot.server.userWhispers("Officer", "Warden", ".promote Fresh"));
  EXPECT_TRUE(bot.said("/w Officer Could not promote Fresh: Not yet: the clan or the member is less than a week old."));
  EXPECT_EQ(bot.clans.rankOf("Fresh"), 0);

  ASSERT_TRUE(bot.server.userWhispers("Officer", "Warden", ".whoami"));
  EXPECT_TRUE(bot.said("/w Officer You are Officer, rank 90 from clan rank Shaman."));
}

}  // namespace
