// SPDX-License-Identifier: GPL-3.0-or-later
// Several quorvane-cli processes keeping one channel of the simulated servers
// on one users database on a real PostgreSQL server: one bot answers each
// command said in the channel and removes each unwanted user once; when it
// quits, another takes over within seconds; and an entry one process adds is
// acted on by the other at once (the figures are printed). Real time: the
// programs log on and the send queue paces their lines.

#include "keeper_run.h"
#include "kit/postgres_server.h"
#include "kit/printers.h"

#include "keeper/keeper.h"
#include "keeper/users_store_address.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using keeper::Keeper;
using simulation::SimServer;

namespace {

constexpr char kSpeaks[] = "KeeperAction\tspeaks for Keep\t";
constexpr char kQuiet[] = "KeeperAction\tquiet in Keep: ";

// The simulated servers on the test's own clock, a fresh database on the
// shared PostgreSQL server with Trusty ranked to give commands, and the bots.
class OneVoice : public ::testing::Test {
protected:
  void SetUp() override {
    QString why;
    PostgresServer* postgres = PostgresServer::Shared(&why);
    if (!postgres) GTEST_SKIP() << why.toStdString();
    address = postgres->Address(postgres->NewDatabase());
    QString error;
    auto store = keeper::OpenUsersStore(address, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    ASSERT_TRUE(store) << error.toStdString();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(store->PutEntry({"Trusty", 70, false, false, {}, "owner", now}, &error)) << error.toStdString();
    ASSERT_TRUE(store->PutEntry({"pest*", 0, false, true, "no pests here", "owner", now}, &error));
    clock.start();
    server.setClock([this] { return clock.elapsed(); });
    server.setChannelUsers(0);
    server.setFloodQuota(true);  // records every line the bots send
    ASSERT_TRUE(server.userJoins("Keep", visitor("Trusty")));
  }

  KeeperRun& start(const QString& name, bool op) {
    server.setOperator(name.toLatin1(), op);
    bots.push_back(std::make_unique<KeeperRun>(server, address, QStringList{}, name));
    names.push_back(name.toLatin1());
    return *bots.back();
  }

  // Whether the bot said last that it speaks for the channel.
  static bool speaks(const KeeperRun& bot) { return bot.out.lastIndexOf(kSpeaks) > bot.out.lastIndexOf(kQuiet); }
  // Once every bot running has said whether it speaks: the one that does (-1: none or several).
  int speaker() const {
    int found = -1;
    for (size_t i = 0; i < bots.size(); ++i) {
      const KeeperRun& bot = *bots[i];
      if (bot.cli.state() != QProcess::Running) continue;
      if (!bot.out.contains(kSpeaks) && !bot.out.contains(kQuiet)) return -1;
      if (!speaks(bot)) continue;
      if (found >= 0) return -1;
      found = int(i);
    }
    return found;
  }
  int speakerSoon() {
    int who = -1;
    EXPECT_TRUE(waitUntil([&] { return (who = speaker()) >= 0; }, 30000)) << outputs();
    return who;
  }
  // Bots that log on together claim first without operator status, then with
  // it: one heartbeat later the voice rests where it stays.
  int settledSpeaker() {
    speakerSoon();
    runEventLoopFor(Keeper::kHeartbeatMs + 500);
    return speakerSoon();
  }

  // The lines the bots sent that satisfy `match`.
  template <typename Match>
  QList<SimServer::Line> sent(Match match) const {
    QList<SimServer::Line> found;
    for (const SimServer::Line& line : server.lines())
      if (match(line.text)) found.append(line);
    return found;
  }
  QList<SimServer::Line> said(const QByteArray& text) const {
    return sent([&](const QByteArray& line) { return line == text; });
  }
  QList<SimServer::Line> removals(const QByteArray& user) const {
    return sent([&](const QByteArray& line) {
      return (line.startsWith("/ban ") || line.startsWith("/kick ")) && line.split(' ').value(1) == user;
    });
  }

  std::string outputs() const {
    std::string all;
    for (size_t i = 0; i < bots.size(); ++i)
      all += names[i].toStdString() + ":\n" + bots[i]->out.toStdString() + bots[i]->err.toStdString();
    return all;
  }

  QString address;
  QElapsedTimer clock;
  SimServer server;
  std::vector<std::unique_ptr<KeeperRun>> bots;
  QByteArrayList names;
};

TEST_F(OneVoice, ThreeProcessesAnswerOnceRemoveOnceAndHandOverWhenTheVoiceQuits) {
  for (const char* name : {"Warden1", "Warden2", "Warden3"}) start(QString::fromLatin1(name), true);
  const int first = settledSpeaker();
  ASSERT_GE(first, 0);

  server.userTalks("Keep", "Trusty", ".say one answer");
  ASSERT_TRUE(waitUntil([&] { return !said("one answer").isEmpty(); }, 20000)) << outputs();
  ASSERT_TRUE(server.userJoins("Keep", visitor("PestOne")));
  ASSERT_TRUE(waitUntil([&] { return !server.isInChannel("Keep", "PestOne"); }, 20000)) << outputs();
  // Long enough for a second bot's answer or removal to have come.
  runEventLoopFor(3000);
  ASSERT_EQ(said("one answer").size(), 1) << outputs();
  EXPECT_EQ(said("one answer").first().bot, names[first]);
  ASSERT_EQ(removals("PestOne").size(), 1) << outputs();
  EXPECT_EQ(removals("PestOne").first().bot, names[first]);

  // The voice quits (its keeper gives the voice up on the way out); the next
  // heartbeat of another claims it.
  EXPECT_EQ(bots[first]->finish(), 0) << bots[first]->err.toStdString();
  const qint64 quit = clock.elapsed();
  const int next = speakerSoon();
  const qint64 handover = clock.elapsed() - quit;
  std::printf("handover after the voice quit: %lld ms\n", static_cast<long long>(handover));
  ASSERT_GE(next, 0);
  EXPECT_NE(next, first);
  EXPECT_LT(handover, 5000) << outputs();

  server.userTalks("Keep", "Trusty", ".say another answer");
  ASSERT_TRUE(server.userJoins("Keep", visitor("PestTwo")));
  ASSERT_TRUE(
      waitUntil([&] { return !said("another answer").isEmpty() && !server.isInChannel("Keep", "PestTwo"); }, 20000))
      << outputs();
  runEventLoopFor(3000);
  ASSERT_EQ(said("another answer").size(), 1) << outputs();
  EXPECT_EQ(said("another answer").first().bot, names[next]);
  ASSERT_EQ(removals("PestTwo").size(), 1) << outputs();
  EXPECT_EQ(removals("PestTwo").first().bot, names[next]);

  for (auto& bot : bots) {
    if (bot->cli.state() == QProcess::Running) {
      EXPECT_EQ(bot->finish(), 0) << bot->err.toStdString();
    }
  }
  EXPECT_EQ(server.warnings(), 0);
}

// The owner of a quiet bot without operator status shitlists users that the
// bot sees: the other process, the voice, removes each. The time from the
// command typed into one to the removal reaching the server is printed.
TEST_F(OneVoice, AnEntryOneProcessAddsIsActedOnByTheOther) {
  KeeperRun& voice = start(QStringLiteral("Warden1"), true);
  KeeperRun& quiet = start(QStringLiteral("Warden2"), false);
  ASSERT_EQ(settledSpeaker(), 0);

  // Spaced so that the voice's send queue never holds a removal back: the
  // figure is the database's path, not the pacing of lines.
  constexpr int kChanges = 20;
  constexpr qint64 kSpacingMs = 3000;
  std::vector<qint64> delays;
  qint64 lastRemoval = -kSpacingMs;
  for (int i = 0; i < kChanges; ++i) {
    const QByteArray name = "Sneak" + QByteArray::number(i);
    ASSERT_TRUE(server.userJoins("Keep", visitor(name)));
    ASSERT_TRUE(voice.prints("UserJoins\t" + name + "\t")) << outputs();
    ASSERT_TRUE(quiet.prints("UserJoins\t" + name + "\t")) << outputs();
    runEventLoopFor(int(std::max<qint64>(0, lastRemoval + kSpacingMs - clock.elapsed())));
    const qint64 typed = clock.elapsed();
    quiet.cli.write(".shitadd " + name + " sneaking\n");
    ASSERT_TRUE(waitUntil([&] { return !removals(name).isEmpty(); }, 20000)) << outputs();
    lastRemoval = removals(name).first().at;
    delays.push_back(lastRemoval - typed);
    EXPECT_EQ(removals(name).first().bot, "Warden1");
  }
  EXPECT_TRUE(quiet.prints("KeeperAnswer\tSneak19 is on the shitlist. Warden1 removes them.\n"))
      << quiet.out.toStdString();
  runEventLoopFor(1000);
  for (int i = 0; i < kChanges; ++i) EXPECT_EQ(removals("Sneak" + QByteArray::number(i)).size(), 1) << i;

  std::vector<qint64> sorted = delays;
  std::sort(sorted.begin(), sorted.end());
  const qint64 median = (sorted[kChanges / 2 - 1] + sorted[kChanges / 2]) / 2;
  std::printf(
      "entry typed into one process -> the other's removal at the server, %d changes: median %lld ms, worst "
      "%lld ms, best %lld ms\n",
      kChanges, static_cast<long long>(median), static_cast<long long>(sorted.back()),
      static_cast<long long>(sorted.front()));
  // A generous bound: the figure itself is what the output shows.
  EXPECT_LT(sorted.back(), 2000);

  EXPECT_EQ(quiet.finish(), 0) << quiet.err.toStdString();
  EXPECT_EQ(voice.finish(), 0) << voice.err.toStdString();
}

}  // namespace
