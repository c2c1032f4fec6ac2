// SPDX-License-Identifier: GPL-3.0-or-later
// The reconnection helper: when it tries again and how long it waits, when it
// gives up, how the host stops it; and on loopback, a bot dropped by its server
// logs on again by itself, its waiting lines going out after the new join.
//
// LogonFailed is raised here by the test itself, as the logon raises it.

#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "kit/quota_server.h"
#include "kit/wait.h"

#include <quorvane/logon_failure.h>
#include <quorvane/quorvane.h>
#include <quorvane/reconnector.h>

#include <gtest/gtest.h>

#include <QPointer>

using namespace kit;
namespace lf = quorvane::logon_failure;
using quorvane::Reconnector;

namespace {

// A random source that always draws the middle: no jitter.
Reconnector::UnitRandom middle() {
  return [] { return 0.5; };
}

// A component on fake sockets with a reconnector whose clock the test moves,
// and every signal of the reconnector as a line.
struct Reconnecting : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  qint64 now = 50'000'000;
  Reconnector* r = new Reconnector(
      &q, [this] { return now; }, middle());
  QByteArrayList told;

  Reconnecting() {
    logon::apply(q, logon::Account{});
    QObject::connect(r, &Reconnector::ReconnectScheduled, [this](qint32 seconds, const QByteArray& reason) {
      told.append("ReconnectScheduled\t" + QByteArray::number(seconds) + '\t' + reason);
    });
    QObject::connect(r, &Reconnector::Reconnecting,
                     [this](qint32 attempt) { told.append("Reconnecting\t" + QByteArray::number(attempt)); });
    QObject::connect(r, &Reconnector::GaveUp, [this](const QByteArray& reason, const QByteArray& description) {
      told.append("GaveUp\t" + reason + '\t' + description);
    });
    q.Connect();  // the host's own
  }

  QByteArrayList take() { return std::exchange(told, {}); }
  int connects() { return net.bnls().connects; }
  void reachChat() {
    net.bnet().raiseConnected();
    emit q.LoggedOnAs("alpha", "alpha", "RATS");
  }
};

TEST_F(Reconnecting, DelaysDoubleAndCapThenStartOverAfterAMinuteInChat) {
  QList<qint32> delays;
  for (int i = 1; i <= 7; ++i) {
    emit q.LogonFailed(lf::Timeout, "The logon did not finish in time.");
    const QByteArrayList lines = take();
    ASSERT_EQ(lines.size(), 1);
    delays.append(lines[0].split('\t')[1].toInt());
    EXPECT_TRUE(r->Waiting());
    EXPECT_EQ(connects(), i) << "no Connect before the delay";
    r->TryNow();
    EXPECT_EQ(take(), QByteArrayList{"Reconnecting\t" + QByteArray::number(i)});
    EXPECT_EQ(connects(), i + 1);
    EXPECT_FALSE(r->Waiting());
  }
  EXPECT_EQ(delays, (QList<qint32>{10, 20, 40, 80, 160, 300, 300}));

  // Lost after less than a minute in chat: the back-off goes on.
  reachChat();
  EXPECT_EQ(r->Tries(), 0);
  now += 59'000;
  net.bnet().raiseClosedByPeer();
  EXPECT_EQ(take(), QByteArrayList{"ReconnectScheduled\t300\tServerClosed"});
  r->TryNow();
  take();

  // A minute in chat: the next loss starts over from 10 seconds.
  reachChat();
  now += 60'000;
  net.bnet().raiseError(10054, "reset");
  EXPECT_EQ(take(), QByteArrayList{"ReconnectScheduled\t10\tSocketError"});
}

TEST_F(Reconnecting, ClosesTheSocketsAtOnceAndConnectsWhenTheDelayIsOver) {
  reachChat();
  net.log.clear();
  net.bnet().raiseClosedByPeer();
  EXPECT_EQ(net.log, (QStringList{"bnet close", "realm close", "bnls close"}));
  EXPECT_EQ(take(), QByteArrayList{"ReconnectScheduled\t10\tServerClosed"});
  // The try closes them again, in case the host opened one meanwhile, then connects.
  r->TryNow();
  EXPECT_EQ(net.log.mid(3), (QStringList{"bnet close", "realm close", "bnls close", "bnls connect bnls.example:9367"}));
}

TEST_F(Reconnecting, GivesUpAfterAPermanentRefusalAndWaitsLongestForAKeyInUse) {
  emit q.LogonFailed(lf::CDKeyInUse, "CD-key in use by someone.");
  EXPECT_EQ(take(), QByteArrayList{"ReconnectScheduled\t300\tCDKeyInUse"});
  r->TryNow();
  take();

  emit q.LogonFailed(lf::WrongPassword, "The password was refused.");
  EXPECT_EQ(take(), QByteArrayList{"GaveUp\tWrongPassword\tThe password was refused."});
  EXPECT_FALSE(r->Waiting());
  // Nothing more until the host connects by itself.
  emit q.LogonFailed(lf::Timeout, "");
  reachChat();
  net.bnet().raiseClosedByPeer();
  EXPECT_TRUE(take().isEmpty());
  EXPECT_EQ(connects(), 2);

  q.Disconnect();
  q.Connect();
  emit q.LogonFailed(lf::Timeout, "");
  EXPECT_EQ(take(), QByteArrayList{"ReconnectScheduled\t10\tTimeout"});
}

// A Diablo II realm logon without a character never reaches chat: the realm's
// failure is not retried while no character is set, and is once one is.
TEST_F(Reconnecting, ARealmLogonWithoutACharacterIsNotRetried) {
  struct Row {
    const char* product;
    bool useRealm;
    QByteArray character;
    bool retried;
  };
  const Row rows[] = {
      {"VD2D", true, "", false}, {"PX2D", true, "  ", false}, {"PX2D", true, "Hero", true},
      {"PX2D", false, "", true}, {"RATS", true, "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.product) + " '" + row.character.toStdString() + "' " +
                 (row.useRealm ? "realm" : "no realm"));
    q.setProduct(row.product);
    q.setUseRealm(row.useRealm);
    q.setCharacter(row.character);
    q.Disconnect();
    q.Connect();
    emit q.LogonFailed(lf::RealmClosed, "The realm server closed the connection.");
    const QByteArrayList lines = take();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].startsWith("ReconnectScheduled"), row.retried) << lines[0].toStdString();
    EXPECT_EQ(r->Waiting(), row.retried);
  }
}

// A logon that ends short of chat is told once, by the LogonFailed the
// component raises after the closed connection; a second telling schedules nothing more.
TEST_F(Reconnecting, ALossBeforeChatWaitsForLogonFailed) {
  net.bnet().raiseConnected();
  net.bnet().raiseClosedByPeer();
  EXPECT_EQ(take(), QByteArrayList{"ReconnectScheduled\t10\tServerClosed"});
  emit q.LogonFailed(lf::ServerClosed, "The server closed the connection.");  // nothing twice
  EXPECT_TRUE(take().isEmpty());
}

TEST_F(Reconnecting, StopsWhenTheHostDisconnectsAndStartsOverWhenItConnects) {
  q.setSendQueue(true);
  q.Send("waiting");
  reachChat();
  net.bnet().raiseClosedByPeer();
  take();
  r->Disconnect();
  EXPECT_FALSE(r->Waiting());
  r->TryNow();
  EXPECT_EQ(connects(), 1);
  EXPECT_TRUE(take().isEmpty());

  // The host's Connect arms it again, from the first delay.
  q.Connect();
  emit q.LogonFailed(lf::Timeout, "");
  emit q.LogonFailed(lf::Timeout, "");
  EXPECT_EQ(take(), QByteArrayList{"ReconnectScheduled\t10\tTimeout"});
  // And the host's Connect drops a try already scheduled.
  q.Disconnect();
  q.Connect();
  EXPECT_FALSE(r->Waiting());
  EXPECT_EQ(connects(), 3);
}

// The host may delete the component, or only the reconnector, from inside each
// of the reconnector's signals; under AddressSanitizer a touch of either after
// that fails the run.
TEST(ReconnectorHost, DeletesFromInsideEachSignal) {
  enum What { Component, Helper };
  const char* const signalNames[] = {"ReconnectScheduled", "Reconnecting", "GaveUp"};
  for (const char* name : signalNames) {
    for (const What what : {Component, Helper}) {
      FakeNet net;
      QPointer<Quorvane> q = new Quorvane(net.factory());
      logon::apply(*q, logon::Account{});
      QPointer<Reconnector> r = new Reconnector(q, {}, middle());
      auto act = [&, name](const char* raised) {
        if (qstrcmp(raised, name) != 0) return;
        if (what == Component) delete q.data();
        if (what == Helper) delete r.data();
      };
      QObject::connect(r, &Reconnector::ReconnectScheduled, [act] { act("ReconnectScheduled"); });
      QObject::connect(r, &Reconnector::Reconnecting, [act] { act("Reconnecting"); });
      QObject::connect(r, &Reconnector::GaveUp, [act] { act("GaveUp"); });
      q->Connect();
      const bool permanent = qstrcmp(name, "GaveUp") == 0;
      emit q->LogonFailed(permanent ? lf::WrongPassword : lf::Timeout, "");
      if (r) r->TryNow();
      EXPECT_TRUE(r.isNull()) << name;
      EXPECT_EQ(q.isNull(), what == Component) << name;
      if (q && what == Helper) {
        q->Disconnect();
        q->Connect();  // a component without its helper connects as ever
        EXPECT_EQ(net.bnls().connects, 2) << name;
      }
      delete q.data();
    }
  }
}

// A server that drops the bot a second after it joins sees it log on again by
// itself; the lines still waiting in the send queue go out after the second
// join, in order. The wait is the real one: 8 seconds, the first delay with
// the least jitter.
TEST(ReconnectorLoopback, ABotDroppedAfterJoiningLogsOnAgainByItself) {
  QuotaServer server;
  server.setDropAfterJoin(1000);
  Quorvane q;
  server.apply(q, "alpha", "Home");
  q.setSendQueue(true);
  auto* r = new Reconnector(&q, {}, [] { return 0.0; });
  QByteArrayList told;
  QObject::connect(r, &Reconnector::ReconnectScheduled, [&](qint32 seconds, const QByteArray& reason) {
    told.append("ReconnectScheduled\t" + QByteArray::number(seconds) + '\t' + reason);
  });
  QObject::connect(r, &Reconnector::Reconnecting,
                   [&](qint32 attempt) { told.append("Reconnecting\t" + QByteArray::number(attempt)); });
  const QByteArrayList lines = {"first", "second", "third"};
  for (const QByteArray& line : lines) q.Send(line);
  q.Connect();
  ASSERT_TRUE(waitUntil([&] { return server.joins() == 1; }, 10000));
  server.setDropAfterJoin(0);  // only the first connection is dropped
  ASSERT_TRUE(waitUntil([&] { return server.said().size() == 3; }, 30000))
      << server.said().join(", ").toStdString() << "; " << told.join(", ").toStdString();
  EXPECT_EQ(server.connections(), 2);
  EXPECT_EQ(server.joins(), 2);
  EXPECT_EQ(server.said(), lines);
  EXPECT_EQ(server.warnings(), 0);
  EXPECT_EQ(told, (QByteArrayList{"ReconnectScheduled\t8\tServerClosed", "Reconnecting\t1"}));
  EXPECT_EQ(server.lines().at(1).connection, 1) << "the first line went out before the drop";
}

}  // namespace

namespace {

TEST(ReconnectorLoopback, AServerThatRefusesThePasswordSeesOneConnection) {
  QuotaServer server;
  server.setRefusePassword(true);
  Quorvane q;
  server.apply(q, "alpha", "Home");
  auto* r = new Reconnector(&q, {}, [] { return 0.0; });
  QByteArrayList told;
  QObject::connect(r, &Reconnector::ReconnectScheduled, [&] { told.append("ReconnectScheduled"); });
  QObject::connect(r, &Reconnector::GaveUp,
                   [&](const QByteArray& reason, const QByteArray&) { told.append("GaveUp\t" + reason); });
  q.Connect();
  ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }, 10000));
  runEventLoopFor(200);
  EXPECT_EQ(told, QByteArrayList{"GaveUp\tWrongPassword"});
  EXPECT_EQ(server.connections(), 1);
  EXPECT_FALSE(r->Waiting());
}

}  // namespace
