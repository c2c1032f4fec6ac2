// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "child_servers.h"
#include "logon_gaps.h"
#include "paste_ledger.h"
#include "soak_options.h"
#include "soak_table.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace keeper {
class ThreadedStoreAccess;
}

namespace quorvane {
class LogonPacer;
}

namespace soak {

class ChangeWriter;
class SoakBot;

// The soak: the bots through the periods' restarts, a row per period, then
// the summary. run() returns the program's exit status: 0 only when every bot
// came back in every period, no queued line was lost, no logon started faster
// than the spacing, every keeper showed every change another writer made to
// the users database, memory stayed flat and nothing reported a problem.
class SoakRun {
public:
  static constexpr int kPasteLines = 20;
  static constexpr int kKillOneIn = 10;
  // How late the servers' child may note an accept after the connection was
  // made (its event loop shares two cores with the host): a gap between two
  // accepts at one server counts as faster than the spacing only when it is
  // shorter by more than this. The host's own logon starts get no allowance:
  // they must be the whole spacing apart. The rows show the gaps as measured,
  // and the longest accept delay seen.
  static constexpr int kAcceptAllowanceMs = 50;
  // How long the last change may take to reach every keeper after the periods.
  static constexpr int kLastChangeS = 30;

  SoakRun(const SoakOptions& options, QString program);
  ~SoakRun();

  int run();

private:
  bool setUp();
  bool seedDatabase(QString* error);
  QString usersDatabase() const;
  bool firstLogons();
  PeriodRow period(int number);
  void scheduleKills();
  void flood();
  bool takeReport();
  bool drainQueues();
  void foldStarts(PeriodRow* row);
  PasteLedger::Counts lineCounts(int period) const;
  int problems() const;
  void printProblems() const;
  // Waits for the queues to empty (after the periods), reports, ends the child; the exit status.
  int finish(bool everyBotBack, bool ranPeriods);

  SoakOptions m_o;
  QString m_program;
  QTemporaryDir m_dir;
  ChildServers m_child;
  std::unique_ptr<quorvane::LogonPacer> m_pacer;
  PasteLedger m_ledger;
  // The users database on a thread of its own, shared by every bot's keeper
  // as Dravel shares it; it outlives the bots.
  std::unique_ptr<keeper::ThreadedStoreAccess> m_users;
  std::vector<std::unique_ptr<SoakBot>> m_bots;
  // Changes the database while the bots run, as an owner on another machine does.
  std::unique_ptr<ChangeWriter> m_writer;
  std::vector<LogonGaps> m_starts;                // per server: BNLS accepts, the servers' clock
  std::vector<LogonGaps> m_bnetStarts;            // per server: chat server accepts
  std::vector<LogonGaps> m_hostStarts;            // per server: the host's logon starts
  std::vector<QList<qint64>> m_unansweredStarts;  // per server: the host's starts no BNLS accept matched yet
  qint64 m_longestAcceptDelay = 0;                // from the host's start to the server's accept, this period
  qint64 m_longestAcceptDelayRun = 0;
  QList<long> m_rss;
  qint64 m_t0 = 0;
  int m_killed = 0;
  int m_notListening = 0;  // reports that found a chat server not listening again
  std::optional<qint64> m_shortestStartGap;
  std::optional<qint64> m_shortestHostGap;
  int m_mostStartsInSpacing = 0;
};

}  // namespace soak
