// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/local_clock.h"

#include <QDateTime>

#include <limits>

namespace dravel {

namespace {

constexpr qint64 kMinute = 60 * 1000;
constexpr qint64 kDay = 24 * 60 * kMinute;
constexpr qint64 kJulianDayOfEpoch = 2440588;  // 1970-01-01

qint64 floorDiv(qint64 a, qint64 b) { return a >= 0 ? a / b : (a - b + 1) / b; }

// Milliseconds since the epoch, moved into local time.
qint64 localMsecs(qint64 utc) {
  // The offset of the minute last asked about, per thread.
  thread_local qint64 minute = std::numeric_limits<qint64>::min();  // none yet: -1 is a real minute
  thread_local qint64 offset = 0;
  const qint64 m = floorDiv(utc, kMinute);
  if (m != minute) {
    minute = m;
    offset = qint64(QDateTime::fromMSecsSinceEpoch(m * kMinute).offsetFromUtc()) * 1000;
  }
  return utc + offset;
}

}  // namespace

QTime localTimeAt(qint64 msecsSinceEpoch) {
  const qint64 local = localMsecs(msecsSinceEpoch);
  return QTime::fromMSecsSinceStartOfDay(int(local - floorDiv(local, kDay) * kDay));
}

QDate localDateAt(qint64 msecsSinceEpoch) {
  return QDate::fromJulianDay(kJulianDayOfEpoch + floorDiv(localMsecs(msecsSinceEpoch), kDay));
}

QTime localTimeNow() { return localTimeAt(QDateTime::currentMSecsSinceEpoch()); }

QDate localDateNow() { return localDateAt(QDateTime::currentMSecsSinceEpoch()); }

}  // namespace dravel
