// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QTime>

// The local date and time for timestamps and chat log days, read cheaply.
// Asking the C library for local time re-reads the time zone each time (a
// file check per call); a busy channel asks several times per line. Here the
// offset from UTC is looked up once a minute, and zone changes (summer time)
// fall on a minute's edge, so the answer is the same.
namespace dravel {

QTime localTimeNow();
QDate localDateNow();

// The local time at `msecsSinceEpoch`, for tests.
QTime localTimeAt(qint64 msecsSinceEpoch);
QDate localDateAt(qint64 msecsSinceEpoch);

}  // namespace dravel
