// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak_run.h"

#include "change_writer.h"
#include "event_wait.h"
#include "heap_in_use.h"
#include "process_stats.h"
#include "soak_bot.h"

#include "keeper/threaded_store_access.h"
#include "keeper/users_store_address.h"

#include <quorvane/logon_pacer.h>

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace soak {

namespace {

// Widens to qint64 before multiplying, so long schedules such as periods() * periodS seconds in
// milliseconds cannot overflow int.
qint64 msOf(int seconds) { return qint64(seconds) * 1000; }

// The least of the figures that are there.
std::optional<qint64> least(std::optional<qint64> a, std::optional<qint64> b) {
  // A missing figure loses to one that is present, and when both are missing the result stays
  // missing.
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

SoakRun::SoakRun(const SoakOptions& options, QString program) : m_o(options), m_program(std::move(program)) {}

SoakRun::~SoakRun() = default;

// A failure in setUp or firstLogons still goes through finish so the child is ended and problems
// are printed, but then the run returns 1 whatever finish decides.
int SoakRun::run() {
  if (!setUp() || !firstLogons()) {
    finish(false, false);
    return 1;
  }
  // The clock starts after the first logons, so every period boundary and every kill time counts
  // from when all bots were in their channel.
  m_t0 = steadyMs();
  scheduleKills();
  if (m_writer) m_writer->start();
  printHeader(stdout, m_o.spacingMs, kAcceptAllowanceMs);
  bool everyBotBack = true;
  for (int p = 1; p <= m_o.periods(); ++p) {
    const PeriodRow row = period(p);
    printRow(stdout, row);
    // A single period with a missing bot fails everyBotBack for the whole run.
    everyBotBack = everyBotBack && row.back == row.bots;
  }
  return finish(everyBotBack, true);
}

bool SoakRun::setUp() {
  QByteArray error;
  // Long enough for the first logons, every period and the final wait; then the child stops by itself.
  const int childTimeoutS = m_o.bots / m_o.servers * m_o.spacingMs / 1000 + 300 + m_o.periods() * m_o.periodS + 600;
  if (!m_child.start(m_program, m_o.servers, childTimeoutS, m_o.seed, &error)) {
    std::fprintf(stderr, "soak: %s\n", error.constData());
    return false;
  }
  // m_killed counts the bots named in each kill, and period() takes the difference to get each
  // row's figure.
  QObject::connect(&m_child, &ChildServers::killed,
                   [this](const QByteArrayList& bots) { m_killed += int(bots.size()); });
  QString keeperError;
  // The database is seeded here because the shared access below opens it with ExistingOnly.
  if (!m_dir.isValid() || !seedDatabase(&keeperError)) {
    std::fprintf(stderr, "soak: %s\n", keeperError.toLocal8Bit().constData());
    return false;
  }
  m_users =
      std::make_unique<keeper::ThreadedStoreAccess>(usersDatabase(), keeper::SqliteUsersStore::OpenMode::ExistingOnly);
  // Each change notification refreshes the keeper of every bot in m_bots at that moment, and that
  // list fills only further down in this function.
  m_users->WatchChanges([this] {
    for (auto& bot : m_bots) bot->refreshKeeper();
  });
  if (m_o.changeEveryS > 0) {
    // The writer's callback returns how many bots' keepers do not yet show the given name at the
    // given rank.
    m_writer = std::make_unique<ChangeWriter>(
        usersDatabase(), int(msOf(m_o.changeEveryS)), [this](const QByteArray& name, std::optional<int> rank) {
          return int(std::count_if(m_bots.begin(), m_bots.end(),
                                   [&](const auto& bot) { return !bot->keeperShows(name, rank); }));
        });
  }
  m_pacer = std::make_unique<quorvane::LogonPacer>();
  m_pacer->setLogonSpacing(m_o.spacingMs);
  // Counting starts uses a window of the spacing less the allowance, never below zero: 1500 − 50
  // gives 1450 ms, and a spacing of 30 ms gives 0.
  const qint64 window = std::max<qint64>(0, m_o.spacingMs - kAcceptAllowanceMs);
  for (int s = 0; s < m_o.servers; ++s) {
    m_starts.emplace_back(window);
    m_bnetStarts.emplace_back(window);
    m_hostStarts.emplace_back(window);
  }
  // One queue per server holds the host's start times still waiting for a BNLS accept, and
  // takeReport consumes them in order.
  m_unansweredStarts.resize(size_t(m_o.servers));
  for (int i = 0; i < m_o.bots; ++i) {
    // Bots go to servers round-robin, so with 8 servers i = 0, 8, 16 share server 0. Bot numbers
    // start at 1, which lineCounts relies on when it indexes m_bots with bot − 1.
    const int server = i % m_o.servers;
    auto bot = std::make_unique<SoakBot>(i + 1, server, m_child.addresses()[server], *m_pacer, m_ledger);
    bot->openKeeper(*m_users);
    // Each host start counts both as a gap sample and as a start that is still unanswered.
    QObject::connect(bot.get(), &SoakBot::logonStarted, [this](int s) {
      const qint64 now = steadyMs();
      m_hostStarts[size_t(s)].add(now);
      m_unansweredStarts[size_t(s)].append(now);
    });
    m_bots.push_back(std::move(bot));
  }
  return true;
}

QString SoakRun::usersDatabase() const { return m_o.users.isEmpty() ? m_dir.filePath("users.db") : m_o.users; }

// A few ranked users and a shitlist pattern, in the database every keeper opens.
bool SoakRun::seedDatabase(QString* error) {
  const auto store =
      keeper::OpenUsersStore(usersDatabase(), keeper::SqliteUsersStore::OpenMode::CreateIfMissing, error);
  if (!store) return false;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const keeper::Entry entries[] = {
      {"user0", 90, true, false, {}, "soak", now},
      {"user1", 60, false, false, {}, "soak", now},
      {"user3", 20, false, false, {}, "soak", now},
      {"pest*", 0, false, true, "flooding", "soak", now},
  };
  for (const keeper::Entry& entry : entries) {
    if (!store->PutEntry(entry, error)) return false;
  }
  return true;
}

bool SoakRun::firstLogons() {
  const qint64 began = steadyMs();
  for (auto& bot : m_bots) bot->start();
  // With the defaults this is (25 + 1) × 1500 + 120000 = 159000 ms, where the + 1 covers the
  // remainder when the bots do not divide evenly among the servers.
  const qint64 budget = qint64(m_o.bots / m_o.servers + 1) * m_o.spacingMs + 120000;
  const bool all =
      runUntil([&] { return std::all_of(m_bots.begin(), m_bots.end(), [](const auto& b) { return b->inChannel(); }); },
               began + budget);
  // Counted again after the wait, so the line shows how many bots made it even when the budget ran
  // out.
  const auto in = std::count_if(m_bots.begin(), m_bots.end(), [](const auto& b) { return b->inChannel(); });
  std::printf("soak: %d bots on %d servers; %lld in their channel after %.1f s; periods of %d s, %d of them\n",
              m_o.bots, m_o.servers, static_cast<long long>(in), double(steadyMs() - began) / 1000.0, m_o.periodS,
              m_o.periods());
  std::fflush(stdout);
  return all;
}

void SoakRun::scheduleKills() {
  if (m_o.killEveryS <= 0) return;
  // Kills fall at multiples of killEveryS measured from now, and the last period's end is
  // excluded. With the defaults the run lasts 900 s, so kills come at 300 s and 600 s only.
  for (qint64 at = msOf(m_o.killEveryS); at < msOf(m_o.periods() * m_o.periodS); at += msOf(m_o.killEveryS))
    QTimer::singleShot(std::chrono::milliseconds(at), &m_child, [this] { m_child.kill(kKillOneIn); });
}

PeriodRow SoakRun::period(int number) {
  // As an example, period 2 with the defaults pastes at t0 + 180 s, drops at t0 + 182 s and ends
  // at t0 + 360 s.
  const qint64 pasteAt = m_t0 + msOf((number - 1) * m_o.periodS);
  const qint64 dropAt = pasteAt + msOf(m_o.pasteLeadS);
  const qint64 endAt = m_t0 + msOf(number * m_o.periodS);
  const int killedBefore = m_killed;
  // The gap trackers are reset so that each row reports only the starts of its own period.
  for (auto& s : m_starts) s.newPeriod();
  for (auto& s : m_bnetStarts) s.newPeriod();
  for (auto& s : m_hostStarts) s.newPeriod();

  runUntil(pasteAt);
  // The paste is queued pasteLeadS before the drop, so some lines are still queued or being
  // written when the servers restart.
  for (auto& bot : m_bots) bot->paste(number, kPasteLines);
  runUntil(dropAt);
  const qint64 droppedAt = steadyMs();
  // The servers restart first and then every bot is told its server dropped. droppedAt is the base
  // from which each bot's time back is measured.
  m_child.restart(int(msOf(m_o.refuseS)));
  for (auto& bot : m_bots) bot->serverDropped();

  // The flood starts once every bot is back, or at the latest when there is just time for it.
  const auto allBack = [&] {
    return std::all_of(m_bots.begin(), m_bots.end(), [](const auto& b) { return b->backAt() && b->inChannel(); });
  };
  // This wait ends by endAt − floodS − 2 s whether or not every bot is back, which is 158 s into
  // period 1 with the defaults. The row counts the bots that are back further down.
  runUntil(allBack, endAt - msOf(m_o.floodS) - 2000);
  PeriodRow row;
  if (m_o.floodS > 0) {
    quint64 before = 0;
    for (auto& bot : m_bots) before += bot->talkEvents();
    flood();
    runUntil(steadyMs() + msOf(m_o.floodS));
    quint64 after = 0;
    for (auto& bot : m_bots) after += bot->talkEvents();
    // Reports talk events per second over all bots, so 40000 events in 20 s gives 2000.
    row.floodPerSecond = double(after - before) / m_o.floodS;
  }
  // The report is taken only after the period's end, and whether it succeeded is not checked here.
  runUntil(endAt);
  takeReport();

  row.period = number;
  row.bots = m_o.bots;
  for (const auto& bot : m_bots) {
    if (!bot->backAt() || !bot->inChannel()) continue;
    ++row.back;
    // Time back is measured from the restart, and lastBackMs keeps the largest of these times.
    const qint64 took = *bot->backAt() - droppedAt;
    row.lastBackMs = row.lastBackMs ? std::max(*row.lastBackMs, took) : took;
  }
  row.lines = lineCounts(number);
  row.rssKiB = bench::residentKiB();
  row.heapKiB = heapInUseKiB();
  m_rss.append(row.rssKiB);
  foldStarts(&row);
  // The kills in this period are the difference of the running counter.
  row.killed = m_killed - killedBefore;
  if (m_writer) {
    const ChangeWriter::Counts changes = m_writer->takePeriod();
    row.changesMade = changes.made;
    row.changesSeen = changes.seenByAll;
    row.slowestSeenMs = changes.slowestMs;
  }
  // Problem counts accumulate over the run, so each row shows all problems so far.
  row.problems = problems();
  row.childReports = m_child.sanitizerReports();
  return row;
}

// The period's logon starts at every server into its row and into the run's figures.
void SoakRun::foldStarts(PeriodRow* row) {
  for (int s = 0; s < m_o.servers; ++s) {
    row->logonStarts += m_starts[size_t(s)].starts();
    row->mostStartsInSpacing = std::max(row->mostStartsInSpacing, m_starts[size_t(s)].mostInWindow());
    row->shortestStartGapMs = least(row->shortestStartGapMs, m_starts[size_t(s)].shortestGap());
    row->shortestBnetGapMs = least(row->shortestBnetGapMs, m_bnetStarts[size_t(s)].shortestGap());
    row->shortestHostGapMs = least(row->shortestHostGapMs, m_hostStarts[size_t(s)].shortestGap());
  }
  // exchange hands the delay to the row and sets it back to zero for the next period.
  row->longestAcceptDelayMs = std::exchange(m_longestAcceptDelay, 0);
  m_longestAcceptDelayRun = std::max(m_longestAcceptDelayRun, row->longestAcceptDelayMs);
  m_mostStartsInSpacing = std::max(m_mostStartsInSpacing, row->mostStartsInSpacing);
  m_shortestStartGap = least(m_shortestStartGap, row->shortestStartGapMs);
  m_shortestHostGap = least(m_shortestHostGap, row->shortestHostGapMs);
}

// The whole flood's rate spread over the bots: each bot in chat gets its share.
void SoakRun::flood() {
  // With 2000 events/s and 200 bots, each bot gets 10/s, which is 1 event per tick every 100 ms.
  // With a single bot it is 40 per tick every 20 ms, so there are never many more than 50 ticks a
  // second.
  const double perBot = double(m_o.floodPerSecond) / m_o.bots;
  const int perTick = std::max(1, int(std::ceil(perBot / 50.0)));
  const int intervalMs = std::max(1, int(std::lround(1000.0 * perTick / perBot)));
  m_child.flood(intervalMs, perTick, int(msOf(m_o.floodS)));
}

// Waits up to 30 s for the child's report, then feeds the received lines to the ledger and the
// accepts to the gap trackers.
bool SoakRun::takeReport() {
  ChildServers::Report report;
  if (!m_child.report(&report, 30000)) {
    std::fprintf(stderr, "soak: the servers' child did not report\n");
    return false;
  }
  for (const ChildServers::ReceivedLine& line : report.lines) m_ledger.received(line.text);
  for (const ChildServers::AcceptAt& accept : report.accepts) {
    // An accept with a server index out of range is ignored.
    if (accept.server < 0 || accept.server >= m_o.servers) continue;
    (accept.bnet ? m_bnetStarts : m_starts)[size_t(accept.server)].add(accept.at);
    // Each logon opens one BNLS connection, in the order the host started them.
    QList<qint64>& unanswered = m_unansweredStarts[size_t(accept.server)];
    // Only a BNLS accept is paired with the oldest unanswered host start at its server, first in
    // first out. The delay is the accept time less that start.
    if (!accept.bnet && !unanswered.isEmpty())
      m_longestAcceptDelay = std::max(m_longestAcceptDelay, accept.at - unanswered.takeFirst());
  }
  // Each report that finds fewer servers listening counts once.
  if (report.listening != m_o.servers) ++m_notListening;
  return true;
}

PasteLedger::Counts SoakRun::lineCounts(int period) const {
  // The ledger names bots from 1, so the lambda maps bot to m_bots[bot − 1]. finish passes 0 and
  // reads the result as the whole run's counts.
  return m_ledger.counts(period, [this](int bot) { return m_bots[size_t(bot - 1)]->now(); });
}

// Every bot back in its channel with an empty queue, then a moment for the last lines to land.
bool SoakRun::drainQueues() {
  // Allows up to five minutes for every bot to be in its channel with an empty queue, then one
  // more second in every case.
  const bool drained = runUntil(
      [&] {
        return std::all_of(m_bots.begin(), m_bots.end(),
                           [](const auto& b) { return b->inChannel() && b->queueWaiting() == 0; });
      },
      steadyMs() + 300000);
  runUntil(steadyMs() + 1000);
  return drained;
}

// The number of problem messages from the writer and every bot so far.
int SoakRun::problems() const {
  int n = m_writer ? int(m_writer->problems().size()) : 0;
  for (const auto& bot : m_bots) n += int(bot->problems().size());
  return n;
}

void SoakRun::printProblems() const {
  int shown = 0;
  const auto print = [&](const QByteArrayList& problems) {
    for (const QByteArray& problem : problems) {
      // Prints at most 20 problems, though shown keeps counting past that.
      if (shown++ < 20) std::fprintf(stderr, "soak: problem: %s\n", problem.constData());
    }
  };
  if (m_writer) print(m_writer->problems());
  for (const auto& bot : m_bots) print(bot->problems());
}

// Runs after the periods and also after a failed start. When ranPeriods is false there is no
// settling, draining or final report, so linesKept is false.
int SoakRun::finish(bool everyBotBack, bool ranPeriods) {
  // The trackers are reset so the accepts made while draining fold in on their own.
  for (auto& s : m_starts) s.newPeriod();
  for (auto& s : m_bnetStarts) s.newPeriod();
  for (auto& s : m_hostStarts) s.newPeriod();
  // The last change reaches the keepers, or is a miss.
  ChangeWriter::Counts changes;
  if (m_writer) {
    // The last change gets kLastChangeS to reach every keeper before the totals are read.
    if (ranPeriods) m_writer->settle(steadyMs() + msOf(kLastChangeS));
    m_writer->takePeriod();
    changes = m_writer->total();
  }
  const bool drained = ranPeriods && drainQueues();
  const bool reported = ranPeriods && takeReport();
  const PasteLedger::Counts all = lineCounts(0);
  const int problemCount = problems();
  if (reported) {
    PeriodRow drainRow;
    // The row is thrown away, and the fold is kept only for what it adds to the run-wide figures.
    foldStarts(&drainRow);
  }
  printProblems();
  // The bots were built with *m_pacer, so they are destroyed before it, and then the child gets 30
  // s to finish.
  m_writer.reset();
  m_bots.clear();
  m_pacer.reset();
  const int childStatus = m_child.finish(30000);
  for (const QByteArray& line : m_child.errorLines()) std::fprintf(stderr, "soak servers: %s\n", line.constData());

  QByteArray memory;
  const bool flat = memoryFlat(m_rss, &memory);
  // An absent gap counts as paced. With a 1500 ms spacing a BNLS gap of 1460 ms passes, but a host
  // gap of 1460 ms fails because the host gets no allowance.
  const bool paced = m_mostStartsInSpacing <= 1 &&
                     (!m_shortestStartGap || *m_shortestStartGap >= m_o.spacingMs - kAcceptAllowanceMs) &&
                     (!m_shortestHostGap || *m_shortestHostGap >= m_o.spacingMs);
  const bool linesKept = drained && reported && all.lost == 0 && all.waiting == 0 && all.duplicated == 0;
  const bool childClean = childStatus == 0 && m_child.sanitizerReports() == 0;
  // With the writer off this passes; with it on, at least one change must have been made, every
  // change seen by all keepers, and none refused.
  const bool changesSeen =
      m_o.changeEveryS <= 0 || (changes.made > 0 && changes.seenByAll == changes.made && changes.failed == 0);
  const bool pass = everyBotBack && linesKept && paced && changesSeen && flat && problemCount == 0 && childClean &&
                    m_notListening == 0;
  std::printf(
      "soak %s: every bot back in every period: %s; pasted lines: %d queued, %d received, %d lost, %d in flight "
      "(written when the server dropped), %d still waiting, %d received twice; logon starts: at most %d per %d ms "
      "at one server, shortest gap %lld ms (accepts noted up to %lld ms after the host's Connect), %lld ms between "
      "the host's own starts; changes to the users database: %d made, %d shown by all %d keepers, %d refused, "
      "slowest %lld ms; memory %s (%s); "
      "problems: %d; chat servers not listening when asked: %d; "
      "servers' child: exit status %d, %d sanitizer reports\n",
      pass ? "PASSED" : "FAILED", everyBotBack ? "yes" : "no", all.queued, all.received, all.lost, all.inFlight,
      all.waiting, all.duplicated, m_mostStartsInSpacing, m_o.spacingMs - kAcceptAllowanceMs,
      static_cast<long long>(m_shortestStartGap.value_or(-1)), static_cast<long long>(m_longestAcceptDelayRun),
      static_cast<long long>(m_shortestHostGap.value_or(-1)), changes.made, changes.seenByAll, m_o.bots, changes.failed,
      static_cast<long long>(changes.slowestMs.value_or(-1)), flat ? "flat" : "grew", memory.constData(), problemCount,
      m_notListening, childStatus, m_child.sanitizerReports());
  std::fflush(stdout);
  return pass ? 0 : 1;
}

}  // namespace soak
