// SPDX-License-Identifier: GPL-3.0-or-later
// Two bots of the window, logged on to the simulated servers and in one
// channel, their keepers on one users database on a real PostgreSQL server:
// one of them answers each command said there and removes each unwanted user
// once, and the other takes over when it leaves the channel.

#include "client/bot_keepers.h"
#include "client_fixture.h"
#include "kit/postgres_server.h"
#include "kit/wait.h"

#include <keeper/keeper.h>
#include <keeper/users_store_address.h>
#include <simulation/sim_server.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <cstdio>

using namespace dravel;
using namespace clientkit;

namespace {

const QByteArray kChannel = "Town Square";
const QByteArray kBotNames[] = {"Rowan", "Sable"};

simulation::SimUser visitor(const QByteArray& name) { return {name, 0, 20, "RATS 0 0 0 0 0 0 0 0 RATS"}; }

struct KeepersOnline : ClientTest {
  simulation::SimServer server;

  ~KeepersOnline() override { w.reset(); }  // the bots go before their server

  keeper::Keeper* keeperOf(int n) const { return w->keepers().keeperOf(qint16(n)); }
  // The bot (1 or 2) whose keeper speaks for the channel, once only one does.
  int speaker() const {
    const bool first = keeperOf(1) && keeperOf(1)->Speaking();
    const bool second = keeperOf(2) && keeperOf(2)->Speaking();
    return first == second ? 0 : first ? 1 : 2;
  }
  QList<simulation::SimServer::Line> said(const QByteArray& text) const {
    QList<simulation::SimServer::Line> found;
    for (const auto& line : server.lines())
      if (line.text == text) found.append(line);
    return found;
  }
  QList<simulation::SimServer::Line> removals(const QByteArray& user) const {
    QList<simulation::SimServer::Line> found;
    for (const auto& line : server.lines())
      if ((line.text.startsWith("/ban ") || line.text.startsWith("/kick ")) && line.text.split(' ').value(1) == user)
        found.append(line);
    return found;
  }
};

TEST_F(KeepersOnline, OneVoiceForTwoBotsOfTheWindowAndAHandoverWhenItLeaves) {
  QString why;
  PostgresServer* postgres = PostgresServer::Shared(&why);
  if (!postgres) GTEST_SKIP() << why.toStdString();
  const QString address = postgres->Address(postgres->NewDatabase());
  {
    QString error;
    auto store = keeper::OpenUsersStore(address, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    ASSERT_TRUE(store) << error.toStdString();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(store->PutEntry({"Trusty", 70, false, false, {}, "owner", now}, &error)) << error.toStdString();
    ASSERT_TRUE(store->PutEntry({"pest*", 0, false, true, "no pests here", "owner", now}, &error));
  }
  server.setChannelUsers(0);
  server.setFloodQuota(true);  // records every line the bots send
  QByteArray ini;
  for (int n = 1; n <= 2; ++n) {
    server.setOperator(kBotNames[n - 1]);
    ini += "[" + QByteArray::number(n) + "]\nUsername=" + kBotNames[n - 1] +
           "\nPassword=demo\nServer=127.0.0.1:" + QByteArray::number(server.bnetPort()) +
           "\nBNLS Server=127.0.0.1:" + QByteArray::number(server.bnlsPort()) +
           "\nCD-Key=1234567890123\nProduct=RATS\nHome Channel=" + kChannel + "\nKeeper=True\n";
  }
  writeIni(ini);
  open(true);
  w->setUsersDatabase(address);
  ASSERT_TRUE(server.userJoins(kChannel, visitor("Trusty")));
  w->connectBot(1);
  w->connectBot(2);
  ASSERT_TRUE(waitUntil([&] { return speaker() != 0; }, 30000));
  // The bots claim first without operator status, then with it: one heartbeat
  // later the voice rests where it stays.
  runEventLoopFor(keeper::Keeper::kHeartbeatMs + 500);
  ASSERT_TRUE(waitUntil([&] { return speaker() != 0; }, 30000));
  const int first = speaker();

  server.userTalks(kChannel, "Trusty", ".say one answer");
  ASSERT_TRUE(server.userJoins(kChannel, visitor("PestOne")));
  ASSERT_TRUE(
      waitUntil([&] { return !said("one answer").isEmpty() && !server.isInChannel(kChannel, "PestOne"); }, 20000));
  runEventLoopFor(3000);  // long enough for the other bot's answer or removal to have come
  ASSERT_EQ(said("one answer").size(), 1);
  EXPECT_EQ(said("one answer").first().bot, kBotNames[first - 1]);
  ASSERT_EQ(removals("PestOne").size(), 1);
  EXPECT_EQ(removals("PestOne").first().bot, kBotNames[first - 1]);

  // The voice goes to another channel: the other bot's next heartbeat claims it.
  w->conn[first - 1]->Send("/join Elsewhere");
  ASSERT_TRUE(waitUntil([&] { return server.isInChannel("Elsewhere", kBotNames[first - 1]); }, 20000));
  QElapsedTimer handover;
  handover.start();
  const int next = 3 - first;
  ASSERT_TRUE(waitUntil([&] { return keeperOf(next) && keeperOf(next)->Speaking(); }, 20000));
  std::printf("handover after the voice left: %lld ms\n", static_cast<long long>(handover.elapsed()));
  EXPECT_LT(handover.elapsed(), 5000);

  server.userTalks(kChannel, "Trusty", ".say another answer");
  ASSERT_TRUE(server.userJoins(kChannel, visitor("PestTwo")));
  ASSERT_TRUE(
      waitUntil([&] { return !said("another answer").isEmpty() && !server.isInChannel(kChannel, "PestTwo"); }, 20000));
  runEventLoopFor(3000);
  ASSERT_EQ(said("another answer").size(), 1);
  EXPECT_EQ(said("another answer").first().bot, kBotNames[next - 1]);
  ASSERT_EQ(removals("PestTwo").size(), 1);
  EXPECT_EQ(removals("PestTwo").first().bot, kBotNames[next - 1]);
}

}  // namespace
