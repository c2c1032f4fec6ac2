// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "paste_ledger.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <optional>

namespace soak {

// One period of the soak, as its row shows it.
struct PeriodRow {
  int period = 0;
  int bots = 0;
  int back = 0;                              // back in their channel since the drop, and there now
  std::optional<qint64> lastBackMs;          // the last of them, from the drop
  PasteLedger::Counts lines;                 // the period's paste
  long rssKiB = 0;                           // the host's, after the period
  long heapKiB = 0;                          // the host's live heap allocations, after the period
  int logonStarts = 0;                       // at all servers (BNLS accepts)
  int mostStartsInSpacing = 0;               // at one server, within any spacing-long window
  std::optional<qint64> shortestStartGapMs;  // between two logon starts at one server (BNLS accepts)
  std::optional<qint64> shortestBnetGapMs;   // the same for chat server accepts (after BNLS's answers)
  std::optional<qint64> shortestHostGapMs;   // the same for the host's own logon starts
  qint64 longestAcceptDelayMs = 0;           // from the host's logon start to the server's BNLS accept
  int killed = 0;
  double floodPerSecond = 0;            // talk events the bots raised during the flood
  int changesMade = 0;                  // by the other writer on the users database
  int changesSeen = 0;                  // of them, shown by every keeper before the next
  std::optional<qint64> slowestSeenMs;  // from a change's commit to the last keeper showing it
  int problems = 0;                     // so far
  int childReports = 0;                 // sanitizer reports from the servers' child so far
};

void printHeader(std::FILE* out, qint64 spacingMs, qint64 allowanceMs);
void printRow(std::FILE* out, const PeriodRow& row);

// Whether the host's memory stayed flat: the last period's resident memory at
// most 5 % above the second period's (the first takes the allocator's
// settling); with fewer than three periods, the first's. *how says so in words.
bool memoryFlat(const QList<long>& rssKiB, QByteArray* how);

}  // namespace soak
