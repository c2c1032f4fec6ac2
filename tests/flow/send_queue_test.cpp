// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/send_queue.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvane;

namespace {

const QByteArray Line60(60, 'x');

// The open-source chat server's count with its default settings: a packet is
// stamped with the whole second it arrives in, the packets of the last 5
// seconds are kept, and the line is dropped with a warning when they reach 5
// units (the bot is disconnected at 7).
class ServerQuota {
public:
  // Returns whether the server warned about the line.
  bool receive(qint64 arrivalMs, const QByteArray& text) {
    const qint64 second = arrivalMs / 1000;
    while (!m_kept.isEmpty() && second >= m_kept.first().first + 5) m_kept.removeFirst();
    m_kept.append({second, quotaUnits(text)});
    int units = 0;
    for (const auto& kept : m_kept) units += kept.second;
    return units >= 5;
  }

private:
  QList<QPair<qint64, int>> m_kept;
};

struct Departure {
  qint64 at;
  QByteArray line;
};

// Drives the queue as its owner will: one timer, set to `due` after each step,
// on an injected clock that jumps straight to the time the timer would fire.
QList<Departure> drain(SendQueue& queue, qint64 clock) {
  QList<Departure> departures;
  while (const std::optional<qint64> due = queue.due(clock)) {
    EXPECT_GE(*due, clock);
    clock = *due;
    while (const std::optional<QByteArray> line = queue.next(clock)) departures.append({clock, *line});
  }
  return departures;
}

QByteArray numbered(int i) { return QByteArray::number(i).rightJustified(3, '0') + Line60.mid(3); }

// Lines pasted at once reach a server that counts as the open-source one does,
// in order and without a warning, however the server's seconds fall and
// however the network delays each packet (up to a second, in order); no
// 6 seconds carry more than 4 units, no 2 seconds more than 8 lines. Lines of
// 60 characters are spaced by the credits; a mix of short lines, emotes and
// full 160-byte lines meets the quota.
TEST(SendQueue, PastedLinesPassTheServersQuota) {
  const QByteArrayList mix = {"hi", "/me waves", QByteArray(160, 'x'), "ok", "/w bob see you", QByteArray(41, 'y'),
                              "k"};
  for (const bool mixed : {false, true}) {
    SendQueue queue;
    queue.recordSent(0, "/join Op mybot");
    QByteArrayList pasted;
    for (int i = 0; i < 30; ++i) pasted.append(mixed ? mix[i % mix.size()] : numbered(i));
    for (const QByteArray& line : pasted) queue.append(line);
    EXPECT_EQ(queue.waiting(), 30);
    const QList<Departure> departures = drain(queue, 0);
    ASSERT_EQ(departures.size(), 30);
    EXPECT_EQ(queue.waiting(), 0);
    for (int i = 0; i < 30; ++i) EXPECT_EQ(departures[i].line, pasted[i]) << i;

    for (const Departure& first : departures) {
      int units = 0;
      int lines = 0;
      for (const Departure& d : departures) {
        if (d.at >= first.at && d.at < first.at + 6000) units += quotaUnits(d.line);
        if (d.at >= first.at && d.at < first.at + 2000) ++lines;
      }
      EXPECT_LE(units, 4) << "6 seconds from " << first.at;
      EXPECT_LE(lines, 8) << "2 seconds from " << first.at;
    }

    for (qint64 phase = 0; phase < 1000; phase += 125) {
      for (int pattern = 0; pattern < 4; ++pattern) {
        ServerQuota server;
        qint64 arrival = phase;
        server.receive(arrival, "/join Op mybot");
        for (int i = 0; i < departures.size(); ++i) {
          const qint64 delay = (i * 7 + pattern * 3) % 4 * 333;  // 0 to 999 ms
          arrival = std::max(arrival, phase + departures[i].at + delay);
          EXPECT_FALSE(server.receive(arrival, departures[i].line))
              << (mixed ? "mixed" : "60 characters") << ", line " << i << ", phase " << phase;
        }
      }
    }
  }
}

// How long 20 pasted lines of 60 characters take: right after the logon's
// "/join", and from a bot that has been idle in its channel.
TEST(SendQueue, TwentyPastedLinesOfSixtyCharacters) {
  const struct {
    const char* name;
    qint64 joinedAt;
    qint64 firstLeaves;
    qint64 lastLeaves;
  } rows[] = {
      {"right after the /join", 0, 686, 83146},
      {"after an idle minute", -60000, 0, 78260},
  };
  for (const auto& row : rows) {
    SendQueue queue;
    queue.recordSent(row.joinedAt, "/join Op mybot");
    for (int i = 0; i < 20; ++i) queue.append(Line60);
    const QList<Departure> departures = drain(queue, 0);
    ASSERT_EQ(departures.size(), 20) << row.name;
    EXPECT_EQ(departures.first().at, row.firstLeaves) << row.name;
    EXPECT_EQ(departures.last().at, row.lastLeaves) << row.name;
  }
}

// Removals that come while chat lines wait leave next, in their own order,
// each as soon as the rule lets the next packet go (no later than the chat
// line they overtake would have left); the chat lines follow. The rule holds
// for both lanes together: the server never warns.
TEST(SendQueue, RemovalsOvertakeWaitingChatLinesWithinTheRule) {
  SendQueue queue;
  queue.recordSent(0, "/join Op mybot");
  for (int i = 0; i < 10; ++i) queue.append(numbered(i));
  QList<Departure> departures;
  qint64 clock = 0;
  // Two chat lines leave, then five users join in a burst and are to be removed.
  while (departures.size() < 2) {
    clock = *queue.due(clock);
    while (const std::optional<QByteArray> line = queue.next(clock)) departures.append({clock, *line});
  }
  const qint64 chatWouldLeave = *queue.due(clock);
  QByteArrayList removals;
  for (int i = 0; i < 5; ++i) {
    removals.append("/ban intruder" + QByteArray::number(i) + " Shitlisted");
    EXPECT_TRUE(queue.appendRemoval("intruder" + QByteArray::number(i), removals.last()));
  }
  EXPECT_EQ(queue.waiting(), 13);
  EXPECT_EQ(queue.removalsWaiting(), 5);
  EXPECT_LE(*queue.due(clock), chatWouldLeave);
  departures.append(drain(queue, clock));
  ASSERT_EQ(departures.size(), 15);
  QByteArrayList order;
  for (const Departure& d : departures) order.append(d.line);
  QByteArrayList expected = {numbered(0), numbered(1)};
  expected.append(removals);
  for (int i = 2; i < 10; ++i) expected.append(numbered(i));
  EXPECT_EQ(order, expected);

  ServerQuota server;
  server.receive(0, "/join Op mybot");
  for (const Departure& d : departures) EXPECT_FALSE(server.receive(d.at, d.line)) << d.line.toStdString();
}

// One removal waiting per user, whatever the case of the name; a user who
// left, or every user at once (a new channel), takes theirs off the lane.
TEST(SendQueue, OneRemovalPerUserAndNoneForUsersWhoLeft) {
  SendQueue queue;
  queue.append("hello");
  const struct {
    const char* step;
    std::function<bool(SendQueue&)> act;
    bool result;
    qsizetype removalsAfter;
  } rows[] = {
      {"first removal of Bob", [](SendQueue& q) { return q.appendRemoval("Bob", "/ban Bob"); }, true, 1},
      {"Bob again, other case", [](SendQueue& q) { return q.appendRemoval("bOB", "/kick bOB"); }, false, 1},
      {"an empty line", [](SendQueue& q) { return q.appendRemoval("Eve", ""); }, false, 1},
      {"Ann", [](SendQueue& q) { return q.appendRemoval("Ann", "/kick Ann"); }, true, 2},
      {"someone without one leaves", [](SendQueue& q) { return q.dropRemoval("Cid"); }, false, 2},
      {"Bob leaves", [](SendQueue& q) { return q.dropRemoval("BOB"); }, true, 1},
      {"Bob is back and joins the lane again", [](SendQueue& q) { return q.appendRemoval("Bob", "/ban Bob"); }, true,
       2},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.act(queue), row.result) << row.step;
    EXPECT_EQ(queue.removalsWaiting(), row.removalsAfter) << row.step;
    EXPECT_EQ(queue.waiting(), row.removalsAfter + 1) << row.step;
  }
  EXPECT_EQ(queue.next(0), QByteArray("/kick Ann"));
  EXPECT_EQ(queue.dropRemovals(), 1);
  EXPECT_EQ(queue.next(100'000), QByteArray("hello"));

  queue.appendRemoval("Bob", "/ban Bob");
  queue.append("bye");
  EXPECT_EQ(queue.clear(), 2);
  EXPECT_TRUE(queue.isEmpty());
  EXPECT_EQ(queue.due(200'000), std::nullopt);
}

TEST(SendQueue, HandsOverALineOnlyWhenItIsDue) {
  SendQueue queue;
  EXPECT_EQ(queue.due(100), std::nullopt);
  EXPECT_EQ(queue.next(100), std::nullopt);

  EXPECT_EQ(queue.append("hello"), 1);
  EXPECT_EQ(queue.append(Line60), 1);
  EXPECT_EQ(queue.due(100), 100);
  EXPECT_EQ(queue.next(100), QByteArray("hello"));
  // 200 credits less 235 leave 35 to earn back: 245 ms.
  EXPECT_EQ(queue.due(100), 345);
  EXPECT_EQ(queue.next(344), std::nullopt);
  EXPECT_EQ(queue.waiting(), 1);
  EXPECT_EQ(queue.next(345), Line60);
  EXPECT_TRUE(queue.isEmpty());
}

TEST(SendQueue, CountsLinesAsTheyWillLeave) {
  SendQueue queue;
  EXPECT_EQ(queue.append(QByteArray(200, 'a')), 2);
  EXPECT_EQ(queue.append("/w bob " + QByteArray(400, 'b')), 3);
  EXPECT_EQ(queue.append(""), 0);
  EXPECT_EQ(queue.waiting(), 5);
  EXPECT_EQ(queue.next(0), QByteArray(160, 'a'));
  EXPECT_EQ(queue.waiting(), 4);
}

// The queue holds at most kLimit lines, pieces counted: a line that would take
// it past that is refused whole, and room made by a line leaving is room again.
TEST(SendQueue, RefusesWholeLinesBeyondItsLimit) {
  SendQueue queue;
  for (qsizetype i = 0; i < SendQueue::kLimit - 1; ++i) ASSERT_EQ(queue.append(numbered(int(i % 1000))), 1);
  EXPECT_EQ(queue.append(QByteArray(200, 'a')), std::nullopt) << "two pieces, one place";
  EXPECT_EQ(queue.waiting(), SendQueue::kLimit - 1);
  EXPECT_EQ(queue.append("last"), 1);
  EXPECT_EQ(queue.append("one more"), std::nullopt);
  EXPECT_EQ(queue.waiting(), SendQueue::kLimit);
  EXPECT_TRUE(queue.next(0));
  EXPECT_EQ(queue.append("one more"), 1);
}

// A dropped connection keeps the lines; the next connection starts the rule afresh.
// The host's Disconnect clears them.
TEST(SendQueue, KeepsLinesAcrossADropAndClearsOnDisconnect) {
  SendQueue queue;
  for (int i = 0; i < 3; ++i) queue.append(numbered(i));
  EXPECT_EQ(queue.next(0), numbered(0));
  EXPECT_EQ(queue.due(10), 2940);

  queue.newConnection();
  EXPECT_EQ(queue.waiting(), 2);
  queue.recordSent(50000, "/join Op mybot");
  EXPECT_EQ(queue.due(50000), 50686);
  EXPECT_EQ(queue.next(50686), numbered(1));

  EXPECT_EQ(queue.clear(), 1);
  EXPECT_EQ(queue.waiting(), 0);
  EXPECT_EQ(queue.due(60000), std::nullopt);
}

}  // namespace
