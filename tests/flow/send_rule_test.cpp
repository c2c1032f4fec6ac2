// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/send_rule.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

const QByteArray Line60(60, 'x');

TEST(SendRule, QuotaUnitsCountTheTextInStartedFortyBytes) {
  const struct {
    QByteArray text;
    int units;
  } rows[] = {
      {"", 1},  // the server charges an empty line too
      {"a", 1},
      {QByteArray(40, 'a'), 1},
      {QByteArray(41, 'a'), 2},
      {QByteArray(160, 'a'), 4},
      {QByteArray(161, 'a'), 5},
      {QByteArray(200, 'a'), 5},
      {QByteArray("\xC3\xA9").repeated(30), 2},  // bytes, not characters
      {"/join Op mybot", 1},
      {"/w bob " + QByteArray(40, 'a'), 2},  // a whisper is charged once
      {"/me waves", 2},                      // an emote twice: the command, then its text
      {"/ME waves", 2},
      {"/emote   " + QByteArray(41, 'a'), 2 + 2},
      {"/me", 1},  // no text to say: charged as a command only
      {"/meh waves", 1},
  };
  for (const auto& row : rows) EXPECT_EQ(quotaUnits(row.text), row.units) << row.text.toStdString();
}

TEST(SendRule, CreditCostIsPerPacketAndPerByte) {
  EXPECT_EQ(creditCost(""), 200);
  EXPECT_EQ(creditCost("a"), 207);
  EXPECT_EQ(creditCost(Line60), 620);
  EXPECT_EQ(creditCost(QByteArray(200, 'a')), 1600);
  EXPECT_EQ(creditCost(QByteArray(201, 'a')), 1608);
  EXPECT_EQ(creditCost(QByteArray(250, 'a')), 2000);
}

struct Sent {
  qint64 at;
  QByteArray text;
};

// The component's "/join" a minute ago: the credits are full and the span is empty at 0.
const QList<Sent> Idle = {{-60000, "/join Op mybot"}};

struct ScheduleRow {
  const char* name;
  QList<Sent> before;      // packets already sent
  qint64 pastedAt;         // when the lines are handed over, all at once
  QByteArrayList lines;    // in order
  QList<qint64> expected;  // when each leaves
};

// Each line leaves at the earliest time the rule gives, after the one before it.
QList<qint64> schedule(const ScheduleRow& row) {
  SendHistory history;
  for (const Sent& sent : row.before) history.record(sent.at, sent.text);
  QList<qint64> times;
  qint64 now = row.pastedAt;
  for (const QByteArray& line : row.lines) {
    now = releaseTime(history, now, line);
    history.record(now, line);
    times.append(now);
  }
  return times;
}

// Both rules at once: the credits space bursts and long lines, the quota stops
// a fifth unit in any 6 seconds. Times in milliseconds.
TEST(SendRule, ReleaseTimesAgainstBothRules) {
  const QByteArray a("a");
  const QByteArray whisper("/w bob hi");
  const ScheduleRow rows[] = {
      {"a line on a fresh connection leaves at once", {}, 5000, {"hello"}, {5000}},
      {"a short line now and then leaves at once", {{0, "hi"}, {20000, "hi again"}}, 40000, {"and again"}, {40000}},
      // 200 credits pay the first; each further one waits 207 credits of 7 ms.
      {"a burst of short lines on a fresh connection", {}, 0, {a, a, a, a}, {0, 49, 1498, 2947}},
      // 600 credits let three go at once; the fifth unit waits for the first to leave the span.
      {"a burst of short lines after an idle minute", Idle, 0, {a, a, a, a, a, a}, {0, 0, 0, 147, 6000, 6000}},
      // 620 credits each: 4340 ms apart once in debt, while the quota would let two go every 6 s.
      {"lines of 60 bytes", {}, 0, {Line60, Line60, Line60, Line60}, {0, 2940, 7280, 11620}},
      {"the /join after logon is paid for by the first line", {{0, "/join Op mybot"}}, 0, {"hello"}, {686}},
      {"emotes are charged twice", Idle, 0, {"/me waves", "/me waves", "hi"}, {0, 0, 6000}},
      {"slash commands cost as chat lines",
       Idle,
       0,
       {whisper, whisper, whisper, whisper, "/join x"},
       {0, 0, 0, 1323, 6000}},
      {"a 160-byte line fills the span", Idle, 0, {QByteArray(160, 'x'), a}, {0, 6000}},
      // 7 units can never fit; it waits until the span is empty. 2000 credits after it.
      {"a packet beyond the span waits for an empty span", {{0, a}}, 100, {QByteArray(250, 'x'), a}, {6000, 15800}},
  };
  for (const ScheduleRow& row : rows) EXPECT_EQ(schedule(row), row.expected) << row.name;
}

TEST(SendRule, NeverBeforeNowAndNeverPastTheQuota) {
  SendHistory history;
  qint64 now = 0;
  const QByteArrayList mix = {"hi", "/join Clan Bots", QByteArray(160, 'x'), "/me waves", Line60, QByteArray(41, 'y')};
  QList<QPair<qint64, int>> sent;
  for (int i = 0; i < 300; ++i) {
    const QByteArray& line = mix[i % mix.size()];
    // The host hands lines over at odd moments, sometimes long after they could have left.
    now += (i * 7919) % 5 == 0 ? 9000 : (i * 104729) % 800;
    const qint64 at = releaseTime(history, now, line);
    ASSERT_GE(at, now);
    EXPECT_LE(history.unitsInSpan(at) + quotaUnits(line), send_rule::QuotaUnitsPerSpan) << i;
    EXPECT_GE(history.credits(at), 0.0) << i;
    history.record(at, line);
    EXPECT_LE(history.remembered(), send_rule::QuotaUnitsPerSpan);
    sent.append({at, quotaUnits(line)});
    now = at;
  }
  // Every 6-second span, wherever it starts, holds at most 4 units.
  for (const auto& [start, units] : sent) {
    int inSpan = 0;
    for (const auto& [at, u] : sent)
      if (at >= start && at < start + send_rule::QuotaSpan) inSpan += u;
    EXPECT_LE(inSpan, send_rule::QuotaUnitsPerSpan) << "span from " << start;
  }
}

TEST(SendRule, CreditsStartAtTwoHundredAndStopAtSixHundred) {
  SendHistory history;
  EXPECT_EQ(history.credits(123456), 200.0);
  history.record(0, Line60);
  EXPECT_EQ(history.credits(0), -420.0);
  EXPECT_EQ(history.credits(7000), 580.0);
  EXPECT_EQ(history.credits(700000), 600.0);
  // A clock read before the last packet earns nothing and takes nothing.
  EXPECT_EQ(history.credits(-5000), -420.0);
}

}  // namespace
