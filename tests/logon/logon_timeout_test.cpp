// SPDX-License-Identifier: GPL-3.0-or-later
// LogonTimeout: a logon that has not reached chat in time closes the three
// connections and says so, once. The time-out is driven through the handler
// the component's timer calls, or through the timer with a tiny interval;
// nothing here waits for the seconds to pass.

#include "component/quorvane_private.h"
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "kit/wait.h"
#include "logon/logon_outcome.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QPointer>

using namespace kit;
using namespace kit::logon;

namespace {

struct Timeout : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  Account a;

  QTimer& timer() { return quorvane::sessionOf(q).progress.timer; }
  void start(qint32 seconds) {
    apply(q, a);
    q.setLogonTimeout(seconds);
    q.Connect();
    events.take();
  }
  bool expire() { return quorvane::onLogonTimeout(quorvane::sessionOf(q)); }
};

TEST_F(Timeout, NoLimitUnlessSet) {
  EXPECT_EQ(q.LogonTimeout(), 0);
  start(0);
  EXPECT_FALSE(timer().isActive());
}

// The chat server accepted the connection and never answered.
TEST_F(Timeout, SilentServerClosesEverythingAndSaysSoOnce) {
  start(60);
  ASSERT_TRUE(timer().isActive());
  EXPECT_EQ(timer().interval(), 60000);
  ASSERT_TRUE(play(net, events, through(fullLogon(a), "protocol byte and 0x50")));
  events.take();
  net.log.clear();
  EXPECT_TRUE(expire());
  EXPECT_EQ(net.log, (QStringList{"bnet close", "realm close", "bnls close"}));
  EXPECT_EQ(events.take(), QByteArrayList{"LogonFailed\tTimeout\tThe logon did not reach chat within 60 seconds; the "
                                          "connections were closed."});
  EXPECT_FALSE(timer().isActive());
  EXPECT_TRUE(expire());
  EXPECT_TRUE(events.lines.isEmpty()) << "one logon, one LogonFailed";
}

TEST_F(Timeout, EndsWithTheLogon) {
  struct Case {
    const char* name;
    std::function<void(Timeout&)> end;
    bool ended = true;  // the logon is over (a host's Disconnect only stops the clock)
  };
  const Case cases[] = {
      {"reached chat", [](Timeout& t) { ASSERT_TRUE(play(t.net, t.events, fullLogon(t.a))); }},
      {"failed",
       [](Timeout& t) {
         ASSERT_TRUE(play(t.net, t.events, through(fullLogon(t.a), "protocol byte and 0x50")));
         t.net.bnet().raiseClosedByPeer();
       }},
      {"host disconnected", [](Timeout& t) { t.q.Disconnect(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q.Disconnect();
    start(5);
    ASSERT_TRUE(timer().isActive());
    c.end(*this);
    EXPECT_FALSE(timer().isActive());
    if (!c.ended) continue;
    events.take();
    net.log.clear();
    EXPECT_TRUE(expire());
    EXPECT_TRUE(events.named("LogonFailed").isEmpty());
    EXPECT_TRUE(net.log.isEmpty()) << "nothing closed after the logon ended";
  }
}

// Realm path: the logon lasts until the realm has logged the character on.
TEST_F(Timeout, RealmLogonCountsUntilTheCharacterIsIn) {
  a.product = "PX2D";
  a.useRealm = true;
  start(30);
  ASSERT_TRUE(play(net, events, through(fullLogon(a), "realm 0x07")));
  EXPECT_TRUE(timer().isActive());
  net.realm().feed(realmFrame(0x07, dw(0)));
  EXPECT_FALSE(timer().isActive());
}

// Each Connect starts the clock again; values past what a timer holds are capped.
TEST_F(Timeout, ConnectRestartsTheClock) {
  start(2);
  q.Disconnect();
  q.setLogonTimeout(3);
  q.Connect();
  EXPECT_EQ(timer().interval(), 3000);
  q.Disconnect();
  q.setLogonTimeout(std::numeric_limits<qint32>::max());
  q.Connect();
  EXPECT_TRUE(timer().isActive());
  EXPECT_GT(timer().interval(), 0);
}

// The real timer, with its interval cut short: the host deletes the component
// from inside LogonFailed, and nothing touches it afterwards.
TEST(TimeoutTimer, HostMayDeleteTheComponentFromInsideTheEvent) {
  FakeNet net;
  auto* q = new Quorvane(net.factory());
  QPointer<Quorvane> alive(q);
  QByteArray reason;
  QObject::connect(q, &Quorvane::LogonFailed, [&](const QByteArray& r, const QByteArray&) {
    reason = r;
    delete alive.data();
  });
  apply(*q, Account{});
  q->setLogonTimeout(60);
  q->Connect();
  quorvane::sessionOf(*q).progress.timer.setInterval(1);
  ASSERT_TRUE(waitUntil([&] { return alive.isNull(); }));
  EXPECT_EQ(reason, "Timeout");
}

}  // namespace
