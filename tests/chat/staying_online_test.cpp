// SPDX-License-Identifier: GPL-3.0-or-later
// The send queue and keep-alive in the component: lines wait for the channel,
// leave in order when the send rule lets them, survive a dropped connection,
// go with the host's Disconnect; and against a server that counts as the
// open-source one does, a paste passes without a warning.

#include "component/quorvane_private.h"
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "kit/quota_server.h"
#include "kit/wait.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QPointer>

using namespace kit;
using namespace kit::logon;

namespace {

QByteArray chatLine(const QByteArray& text) { return bnetFrame(0x0E, nt(text)); }

QByteArray numbered(int i, int length = 60) {
  return (QByteArray::number(i).rightJustified(3, '0') + ' ' + QByteArray(length, 'x')).left(length);
}

// A component on fake sockets whose queue runs on a clock the test moves.
struct SendQueueComponent : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  QuorvanePrivate& d = QuorvanePrivate::get(q);
  const Account account;
  qint64 now = 1'000'000;
  QList<qint64> departures;  // when each QueuedLineSent was raised

  SendQueueComponent() {
    d.online.clock = [this] { return now; };
    apply(q, account);
    q.setSendQueue(true);
    QObject::connect(&q, &Quorvane::QueuedLineSent, [this] { departures.append(now); });
  }

  ::testing::AssertionResult logOn() {
    q.Connect();
    events.take();  // BNLSConnecting
    const ::testing::AssertionResult played = play(net, events, fullLogon(account));
    events.take();
    net.bnet().takeWritten();
    return played;
  }

  // Moves the clock to each time the queue's timer is set for and lets the
  // timer's work run, until nothing is due; returns the frames written.
  QByteArray runQueue(qint64 until = std::numeric_limits<qint64>::max()) {
    while (d.online.sendTimer.isActive()) {
      const std::optional<qint64> due = d.session.sendQueue.due(now);
      if (!due || *due > until) break;
      now = *due;
      EXPECT_TRUE(quorvane::drainSendQueue(d));
    }
    return net.bnet().takeWritten();
  }
};

TEST_F(SendQueueComponent, LinesWaitForTheChannelThenLeaveInOrderAfterItsJoin) {
  q.Send("one");
  q.Send("two");
  EXPECT_EQ(events.take(), (QByteArrayList{"SendQueueChanged\t1", "SendQueueChanged\t2"}));
  EXPECT_TRUE(net.bnet().written.isEmpty());

  // The logon's own conversation is unchanged: the "/join" goes out alone.
  ASSERT_TRUE(logOn());
  const qint64 joined = now;
  EXPECT_FALSE(d.session.sendQueue.isEmpty());
  EXPECT_EQ(runQueue(), chatLine("one") + chatLine("two"));
  EXPECT_EQ(events.take(), (QByteArrayList{"QueuedLineSent\tone", "SendQueueChanged\t1", "QueuedLineSent\ttwo",
                                           "SendQueueChanged\t0"}));
  // The "/join Home" cost 270 of the 200 credits: 70 to earn back, 7 ms each;
  // "one" then cost 221.
  EXPECT_EQ(departures, (QList<qint64>{joined + 490, joined + 490 + 221 * 7}));

  // A short line typed now and then, once the credits are back, goes at once.
  now += 60'000;
  q.Send("hello");
  EXPECT_EQ(net.bnet().takeWritten(), chatLine("hello"));
  EXPECT_EQ(events.take(), QByteArrayList{"QueuedLineSent\thello"});
  EXPECT_FALSE(d.online.sendTimer.isActive());
}

TEST_F(SendQueueComponent, LongLinesLeaveInPiecesEachTold) {
  ASSERT_TRUE(logOn());
  now += 60'000;
  q.Send(QByteArray(170, 'a') + " " + QByteArray(30, 'b'));
  EXPECT_EQ(events.take(), (QByteArrayList{"QueuedLineSent\t" + QByteArray(160, 'a'), "SendQueueChanged\t1"}));
  EXPECT_EQ(net.bnet().takeWritten(), chatLine(QByteArray(160, 'a')));
  EXPECT_EQ(runQueue(), chatLine(QByteArray(10, 'a') + " " + QByteArray(30, 'b')));
}

// A full queue refuses the line and says so; the lines already waiting are
// untouched, and each still leaves.
TEST_F(SendQueueComponent, FullQueueRefusesTheLineAndSaysSo) {
  for (qint32 i = 0; i < Quorvane::SendQueueLimit; ++i) q.Send(numbered(i % 1000));
  events.take();
  q.Send("one too many");
  EXPECT_EQ(events.take(),
            QByteArrayList{"SendQueueFull\tone too many\t" + QByteArray::number(Quorvane::SendQueueLimit)});
  EXPECT_EQ(d.session.sendQueue.waiting(), Quorvane::SendQueueLimit);
  ASSERT_TRUE(logOn());
  EXPECT_EQ(runQueue(now + 1000), chatLine(numbered(0)));
}

TEST_F(SendQueueComponent, ADropKeepsTheLinesForTheNextLogonAndDisconnectDropsThem) {
  ASSERT_TRUE(logOn());
  for (int i = 0; i < 4; ++i) q.Send(numbered(i));
  EXPECT_EQ(runQueue(now + 3000), chatLine(numbered(0)));  // the next waits for credits
  net.bnet().raiseClosedByPeer();
  now += 600'000;  // long past every line's time: none may go on a closed connection
  EXPECT_EQ(runQueue(), QByteArray());
  EXPECT_EQ(d.session.sendQueue.waiting(), 3);

  // The connection comes back as the reconnection helper brings it: the
  // sockets closed without Disconnect, then Connect.
  quorvane::dropConnection(d);
  ASSERT_TRUE(logOn());
  EXPECT_EQ(runQueue(), chatLine(numbered(1)) + chatLine(numbered(2)) + chatLine(numbered(3)));

  for (int i = 4; i < 7; ++i) q.Send(numbered(i));
  events.take();
  net.bnet().takeWritten();
  q.ClearSendQueue();
  EXPECT_EQ(events.take(), QByteArrayList{"SendQueueChanged\t0"});
  q.Send(numbered(7));
  q.Send(numbered(8));
  q.Disconnect();
  EXPECT_EQ(events.take().last(), "SendQueueChanged\t0");
  EXPECT_FALSE(d.online.sendTimer.isActive());
  ASSERT_TRUE(logOn());
  now += 600'000;
  EXPECT_EQ(runQueue(), QByteArray());
  q.Disconnect();  // with nothing waiting, Disconnect raises nothing
  EXPECT_TRUE(events.lines.isEmpty());
}

// Removals wait in their own lane that leaves first: a burst of them overtakes
// the chat lines waiting, each user once; one whose user leaves, and all of
// them when the bot changes channel, are dropped before the host hears of it.
// Without the queue a removal is sent at once, as Send sends.
TEST_F(SendQueueComponent, RemovalsLeaveFirstOncePerUserAndNotForUsersWhoLeft) {
  ASSERT_TRUE(logOn());
  for (int i = 0; i < 3; ++i) q.Send(numbered(i));
  q.SendRemoval("Bob", "/ban Bob Shitlisted");
  q.SendRemoval("BOB", "/kick BOB");  // already waiting
  q.SendRemoval("Ann", "/kick Ann");
  q.SendRemoval("Cy", "/kick Cy");
  EXPECT_EQ(events.take(), (QByteArrayList{"SendQueueChanged\t1", "SendQueueChanged\t2", "SendQueueChanged\t3",
                                           "SendQueueChanged\t4", "SendQueueChanged\t5", "SendQueueChanged\t6"}));
  net.bnet().feed(chatEventFrame(0x03, 0, 0, "ann", ""));
  EXPECT_EQ(events.take(), (QByteArrayList{"SendQueueChanged\t5", "UserLeaves\tann\t0\tFalse"}));
  net.bnet().feed(chatEventFrame(0x03, 0, 0, "Dee", ""));
  EXPECT_EQ(events.take(), QByteArrayList{"UserLeaves\tDee\t0\tFalse"});

  EXPECT_EQ(runQueue(), chatLine("/ban Bob Shitlisted") + chatLine("/kick Cy") + chatLine(numbered(0)) +
                            chatLine(numbered(1)) + chatLine(numbered(2)));
  EXPECT_EQ(events.take().mid(0, 2), (QByteArrayList{"QueuedLineSent\t/ban Bob Shitlisted", "SendQueueChanged\t4"}));

  for (int i = 3; i < 5; ++i) q.Send(numbered(i));
  q.SendRemoval("Bob", "/ban Bob");
  events.take();
  net.bnet().feed(chatEventFrame(0x07, 0, 0, "alpha", "Elsewhere"));
  EXPECT_EQ(events.take(), (QByteArrayList{"SendQueueChanged\t2", "JoinedChannel\tElsewhere\t0\tFalse"}));
  EXPECT_EQ(runQueue(), chatLine(numbered(3)) + chatLine(numbered(4)));
  events.take();

  q.setSendQueue(false);
  q.SendRemoval("Bob", "/kick Bob");
  EXPECT_EQ(net.bnet().takeWritten(), chatLine("/kick Bob"));
  EXPECT_TRUE(events.take().isEmpty());
}

// The host may send, disconnect or delete the component from inside the
// queue's events, including those raised when its timer fires.
TEST(SendQueueHost, ActsFromInsideEventsTheTimerRaises) {
  enum Act { SendMore, Disconnect, Delete };
  for (const Act act : {SendMore, Disconnect, Delete}) {
    FakeNet net;
    QPointer<Quorvane> q = new Quorvane(net.factory());
    const Account account;
    apply(*q, account);
    q->setSendQueue(true);
    EventRecorder events(*q);
    q->Connect();
    ASSERT_TRUE(play(net, events, fullLogon(account)));
    int sent = 0;
    QObject::connect(q, &Quorvane::QueuedLineSent, [&](const QByteArray&) {
      ++sent;
      if (sent > 1) return;
      if (act == SendMore) q->Send("three");
      if (act == Disconnect) q->Disconnect();
      if (act == Delete) delete q.data();
    });
    q->Send("one");  // waits for the credits the "/join" took
    q->Send("two");
    ASSERT_TRUE(waitUntil([&] { return sent > 0; }));
    if (act == Delete) {
      EXPECT_TRUE(q.isNull());
      runEventLoopFor(50);
      continue;
    }
    if (act == SendMore) {
      EXPECT_TRUE(waitUntil([&] { return sent == 3; }, 10000));
    }
    if (act == Disconnect) {
      runEventLoopFor(50);
      EXPECT_EQ(sent, 1);
      EXPECT_EQ(events.lines.last(), "SendQueueChanged\t0");
    }
    delete q.data();
  }
}

TEST(KeepAlive, SendsEmptyPacketsOnlyWhileInChat) {
  FakeNet net;
  Quorvane q(net.factory());
  QuorvanePrivate& d = QuorvanePrivate::get(q);
  const Account account;
  apply(q, account);
  EventRecorder events(q);
  const QByteArray keepAlive = hex("FF 00 04 00");

  q.setKeepAlive(1);
  q.Connect();
  ASSERT_TRUE(play(net, events, through(fullLogon(account), "0x51")));
  EXPECT_FALSE(d.online.keepAlive.isActive()) << "not during the logon";
  q.Disconnect();

  q.Connect();
  ASSERT_TRUE(play(net, events, fullLogon(account)));
  ASSERT_TRUE(d.online.keepAlive.isActive());
  EXPECT_EQ(d.online.keepAlive.interval(), 1000);
  net.bnet().takeWritten();
  ASSERT_TRUE(waitUntil([&] { return net.bnet().written.contains(keepAlive); }, 5000));
  const QByteArray written = net.bnet().takeWritten();
  EXPECT_EQ(written, keepAlive.repeated(written.size() / keepAlive.size()));

  q.setKeepAlive(0);
  EXPECT_FALSE(d.online.keepAlive.isActive());
  q.setKeepAlive(480);
  EXPECT_EQ(d.online.keepAlive.interval(), 480'000);
  q.Disconnect();
  EXPECT_FALSE(d.online.keepAlive.isActive());
}

// The server counts as the open-source chat server does; its seconds are those
// of the clock the queue reads, which the test moves to each time the queue's
// timer is set for, so a minute of pasting takes no minute of waiting.
struct SendQueueLoopback : ::testing::Test {
  qint64 now = 7'000'123;
  QuotaServer server;
  Quorvane q;
  QuorvanePrivate& d = QuorvanePrivate::get(q);
  int handedOver = 0;

  SendQueueLoopback() {
    server.setClock([this] { return now; });
    d.online.clock = [this] { return now; };
    server.apply(q, "alpha", "Op alpha");
    QObject::connect(&q, &Quorvane::QueuedLineSent, [this] { ++handedOver; });
  }

  // Waits until the server has received every chat line sent so far.
  bool serverHasCaughtUp(int expected) {
    return waitUntil([&] { return server.lines().size() >= expected; }, 10000);
  }
};

TEST_F(SendQueueLoopback, ThirtyPastedLinesReachTheServerInOrderWithoutAWarning) {
  q.setSendQueue(true);
  q.Connect();
  ASSERT_TRUE(waitUntil([&] { return server.joins() == 1; }, 10000));
  QByteArrayList pasted;
  for (int i = 0; i < 30; ++i) pasted.append(numbered(i));
  for (const QByteArray& line : pasted) q.Send(line);
  const qint64 pastedAt = now;
  while (const std::optional<qint64> due = d.session.sendQueue.due(now)) {
    now = *due;
    ASSERT_TRUE(quorvane::drainSendQueue(d));
    ASSERT_TRUE(serverHasCaughtUp(1 + handedOver));
  }

  EXPECT_EQ(server.said(), pasted);
  EXPECT_EQ(server.warnings(), 0);
  EXPECT_EQ(server.quotaDisconnects(), 0);
  EXPECT_EQ(server.connections(), 1);
  for (const QuotaServer::Line& first : server.lines()) {
    int inTwoSeconds = 0;
    for (const QuotaServer::Line& line : server.lines())
      inTwoSeconds += line.at >= first.at && line.at < first.at + 2000;
    EXPECT_LE(inTwoSeconds, 8) << "from " << first.at;
  }
  RecordProperty("paste_ms", QByteArray::number(server.lines().last().at - pastedAt).toStdString());
}

// The server model does bite: the same paste without the queue is warned
// about and ends in a disconnection.
TEST_F(SendQueueLoopback, WithoutTheQueueThePasteIsWarnedAndDisconnected) {
  q.Connect();
  ASSERT_TRUE(waitUntil([&] { return server.joins() == 1; }, 10000));
  for (int i = 0; i < 30; ++i) q.Send(numbered(i));
  ASSERT_TRUE(waitUntil([&] { return server.quotaDisconnects() == 1; }, 10000));
  EXPECT_GE(server.warnings(), 2);
  EXPECT_LT(server.said().size(), 30);
}

}  // namespace
