// SPDX-License-Identifier: GPL-3.0-or-later
// The cheap local clock gives what Qt's own local time gives, across a change
// to summer time and back and across local midnight.

#include "tools/local_clock.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Central European time as a POSIX rule, so no zone files are needed.
class CentralEuropeanZone : public ::testing::Test {
protected:
  void SetUp() override {
    saved = qgetenv("TZ");
    hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
  }
  void TearDown() override {
    if (hadZone)
      qputenv("TZ", saved);
    else
      qunsetenv("TZ");
    tzset();
  }
  QByteArray saved;
  bool hadZone = false;
};

TEST_F(CentralEuropeanZone, AgreesWithQtAcrossSummerTimeAndMidnight) {
  const char* instants[] = {
      "2026-03-29T00:59:59.999Z",  // the last winter millisecond: 01:59:59
      "2026-03-29T01:00:00.000Z",  // summer time begins: 03:00:00
      "2026-10-25T00:59:59.000Z",  // the last summer second: 02:59:59
      "2026-10-25T01:00:00.000Z",  // winter again: 02:00:00
      "2026-12-12T22:59:59.000Z",  // 23:59:59 local
      "2026-12-12T23:00:00.000Z",  // local midnight, the next day
      "2024-02-29T23:30:00.000Z",  // a leap day's end in UTC, 1 March locally
      "1969-12-31T23:59:59.000Z",  // before the epoch
  };
  for (const char* at : instants) {
    const qint64 ms = QDateTime::fromString(QLatin1String(at), Qt::ISODateWithMs).toMSecsSinceEpoch();
    const QDateTime qt = QDateTime::fromMSecsSinceEpoch(ms);
    EXPECT_EQ(dravel::localTimeAt(ms), qt.time()) << at;
    EXPECT_EQ(dravel::localDateAt(ms), qt.date()) << at;
  }
}

TEST(LocalClock, NowIsTheSystemsLocalTime) {
  const QDateTime before = QDateTime::currentDateTime();
  const QTime time = dravel::localTimeNow();
  const QDate date = dravel::localDateNow();
  const QDateTime after = QDateTime::currentDateTime();
  EXPECT_TRUE(date == before.date() || date == after.date());
  if (before.date() == after.date() && before.time() <= after.time()) {
    EXPECT_GE(time, before.time().addMSecs(-before.time().msec()));
    EXPECT_LE(time, after.time());
  }
}

}  // namespace
