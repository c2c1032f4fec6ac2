// SPDX-License-Identifier: GPL-3.0-or-later
// The soak's own judging: how fast logons started at a server, what became of
// each pasted line, whether memory stayed flat, and its options.

#include "logon_gaps.h"
#include "paste_ledger.h"
#include "soak_options.h"
#include "soak_table.h"

#include <gtest/gtest.h>

#include <QHash>

#include <optional>

using namespace soak;

namespace {

TEST(LogonGaps, CountsTheMostStartsInAnySpacingAndTheShortestGap) {
  const struct {
    const char* name;
    QList<qint64> starts;
    int most;
    std::optional<qint64> shortest;
  } rows[] = {
      {"none", {}, 0, std::nullopt},
      {"one", {100}, 1, std::nullopt},
      {"exactly the spacing apart", {0, 1500, 3000}, 1, 1500},
      {"one a little early", {0, 1500, 2999}, 2, 1499},
      {"three within one spacing", {0, 700, 1400, 5000}, 3, 700},
      {"a burst after a quiet time", {0, 10000, 10001}, 2, 1},
  };
  for (const auto& row : rows) {
    LogonGaps gaps(1500);
    for (qint64 at : row.starts) gaps.add(at);
    EXPECT_EQ(gaps.starts(), row.starts.size()) << row.name;
    EXPECT_EQ(gaps.mostInWindow(), row.most) << row.name;
    EXPECT_EQ(gaps.shortestGap(), row.shortest) << row.name;
  }
}

TEST(LogonGaps, ANewPeriodStartsItsFiguresOverButReachesBackToTheLastStarts) {
  LogonGaps gaps(1500);
  gaps.add(0);
  gaps.add(100);
  gaps.newPeriod();
  EXPECT_EQ(gaps.starts(), 0);
  EXPECT_EQ(gaps.mostInWindow(), 0);
  EXPECT_EQ(gaps.shortestGap(), std::nullopt);
  gaps.add(1000);
  EXPECT_EQ(gaps.shortestGap(), 900) << "measured from the last start of the period before";
  EXPECT_EQ(gaps.mostInWindow(), 3) << "the window holds both starts of the period before";
}

// One bot's lines through its queue, its connections and the server.
TEST(PasteLedger, TellsReceivedInFlightLostAndWaitingLinesApart) {
  PasteLedger ledger;
  QHash<int, PasteLedger::BotNow> bots;
  const auto lookup = [&](int bot) { return bots.value(bot); };
  auto line = [](int bot, int n) { return PasteLedger::lineText(bot, 1, n); };
  for (int bot = 1; bot <= 5; ++bot) {
    for (int n = 1; n <= 3; ++n) ledger.queued(bot, 1, line(bot, n));
  }
  // 1: every line written on connection 1 and received, the last one twice.
  for (int n = 1; n <= 3; ++n) {
    ledger.written(1, line(1, n), 1);
    ledger.received(line(1, n));
  }
  ledger.received(line(1, 3));
  // 2: the first line written on connection 1, which then dropped; the rest still queued.
  ledger.written(2, line(2, 1), 1);
  bots[2] = {2, 2};
  // 3: the first line written on a connection still open, not yet seen; the rest queued.
  ledger.written(3, line(3, 1), 4);
  bots[3] = {4, 2};
  // 4: the second line skipped: the third was written and received.
  ledger.written(4, line(4, 1), 1);
  ledger.received(line(4, 1));
  ledger.written(4, line(4, 3), 1);
  ledger.received(line(4, 3));
  bots[4] = {1, 0};
  // 5: nothing written and the queue empty: all three dropped.
  bots[5] = {3, 0};
  ledger.received("a line nobody pasted");
  ledger.written(5, line(1, 1), 3);  // another bot's line: not this bot's to write

  const PasteLedger::Counts c = ledger.counts(1, lookup);
  EXPECT_EQ(c.queued, 15);
  EXPECT_EQ(c.received, 5);
  EXPECT_EQ(c.duplicated, 1);
  EXPECT_EQ(c.inFlight, 1);
  EXPECT_EQ(c.lost, 1 + 3);
  EXPECT_EQ(c.waiting, 2 + 1 + 2);
  EXPECT_EQ(ledger.counts(2, lookup).queued, 0);
  EXPECT_EQ(ledger.counts(0, lookup).queued, 15);
}

TEST(MemoryFlat, TheLastPeriodAgainstTheSecondOrWithFewerTheFirst) {
  const struct {
    QList<long> rss;
    bool flat;
  } rows[] = {
      {{}, false},
      {{1000}, true},
      {{1000, 1050}, true},
      {{1000, 1051}, false},
      {{800, 1000, 1200, 1050}, true},  // the first period is the allocator's settling
      {{1000, 1000, 1000, 1060}, false},
  };
  for (const auto& row : rows) {
    QByteArray how;
    EXPECT_EQ(memoryFlat(row.rss, &how), row.flat) << how.constData();
    EXPECT_FALSE(how.isEmpty());
  }
}

TEST(SoakOptions, DefaultsValuesAndRefusals) {
  QByteArray error;
  const std::optional<SoakOptions> defaults = parseOptions({}, &error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->bots, 200);
  EXPECT_EQ(defaults->periods(), 5);
  EXPECT_EQ(defaults->changeEveryS, 5);
  const std::optional<SoakOptions> small =
      parseOptions({"--bots", "50", "--minutes", "1.7", "--period", "50", "--kill-every", "0"}, &error);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->bots, 50);
  EXPECT_EQ(small->periods(), 2);
  EXPECT_EQ(small->killEveryS, 0);

  const QStringList refused[] = {
      {"--bots"},
      {"--bots", "0"},
      {"--bots", "many"},
      {"--color", "1"},
      {"--minutes", "-1"},
      {"--minutes", "1", "--period", "120"},  // no whole period
      {"--period", "30", "--flood", "25"},    // no time to come back
      {"--change-every", "-1"},
  };
  for (const QStringList& arguments : refused) {
    error.clear();
    EXPECT_FALSE(parseOptions(arguments, &error)) << arguments.join(' ').toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
}

}  // namespace
