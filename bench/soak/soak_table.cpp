// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak_table.h"

namespace soak {

namespace {

// A missing value prints as "-".
QByteArray ms(const std::optional<qint64>& value) { return value ? QByteArray::number(*value) : QByteArray("-"); }

// A time of 12345 ms prints as "12.3", and a missing one as "-".
QByteArray seconds(const std::optional<qint64>& msValue) {
  return msValue ? QByteArray::number(double(*msValue) / 1000.0, 'f', 1) : QByteArray("-");
}

}  // namespace

// Prints a legend and then the column names. The "most" window in the legend is the spacing less
// the allowance, for example 1450 ms.
void printHeader(std::FILE* out, qint64 spacingMs, qint64 allowanceMs) {
  std::fprintf(out,
               "back: bots back in their channel since the drop; last s: the last of them, from the drop\n"
               "lines: queued, lost (never reached the server; must be 0), in flight (written when the server "
               "dropped), still waiting; RSS and heap: the host's resident memory and live heap allocations\n"
               "starts: logon starts (BNLS accepts); most: at one server within any %lld ms (the spacing less the "
               "%lld ms an accept may be noted late); gap ms: shortest at one server (BNLS accepts / chat server "
               "accepts / the host's Connect); delay: longest from the host's Connect to the BNLS accept\n"
               "changes: another writer's changes to the users database shown by every keeper / made; seen ms: the "
               "slowest, from its commit to the last keeper showing it\n",
               static_cast<long long>(spacingMs - allowanceMs), static_cast<long long>(allowanceMs));
  // These widths match printRow's format one for one, so the columns stay aligned only if both
  // change together.
  std::fprintf(out, "%6s %9s %7s %6s %5s %6s %5s %9s %9s %6s %4s %16s %5s %6s %10s %8s %8s %8s %7s\n", "period", "back",
               "last s", "queued", "lost", "flight", "wait", "RSS KiB", "heap KiB", "starts", "most", "gap ms", "delay",
               "killed", "flood ev/s", "changes", "seen ms", "problems", "reports");
  std::fflush(out);
}

void printRow(std::FILE* out, const PeriodRow& r) {
  // Joins the pairs of figures with "/": back over bots, the three shortest gaps, and changes seen
  // over made.
  const QByteArray back = QByteArray::number(r.back) + "/" + QByteArray::number(r.bots);
  const QByteArray gaps = ms(r.shortestStartGapMs) + "/" + ms(r.shortestBnetGapMs) + "/" + ms(r.shortestHostGapMs);
  const QByteArray changes = QByteArray::number(r.changesSeen) + "/" + QByteArray::number(r.changesMade);
  std::fprintf(out, "%6d %9s %7s %6d %5d %6d %5d %9ld %9ld %6d %4d %16s %5lld %6d %10.0f %8s %8s %8d %7d\n", r.period,
               back.constData(), seconds(r.lastBackMs).constData(), r.lines.queued, r.lines.lost, r.lines.inFlight,
               r.lines.waiting, r.rssKiB, r.heapKiB, r.logonStarts, r.mostStartsInSpacing, gaps.constData(),
               static_cast<long long>(r.longestAcceptDelayMs), r.killed, r.floodPerSecond, changes.constData(),
               ms(r.slowestSeenMs).constData(), r.problems, r.childReports);
  std::fflush(out);
}

// An empty list fails with a reason, because there is nothing to judge.
bool memoryFlat(const QList<long>& rssKiB, QByteArray* how) {
  if (rssKiB.isEmpty()) {
    *how = "no period to judge";
    return false;
  }
  // The base is the second period when there are at least three, otherwise the first. With
  // [100000, 120000, 125000] the limit is 120000 + 6000 = 126000, so 125000 passes.
  const qsizetype base = rssKiB.size() >= 3 ? 1 : 0;
  const long last = rssKiB.last();
  // The integer division rounds the 5 % margin down.
  const long limit = rssKiB[base] + rssKiB[base] / 20;
  *how = "last period " + QByteArray::number(qlonglong(last)) + " KiB against period " + QByteArray::number(base + 1) +
         "'s " + QByteArray::number(qlonglong(rssKiB[base])) + " KiB (at most " + QByteArray::number(qlonglong(limit)) +
         " KiB allowed)";
  return last <= limit;
}

}  // namespace soak
