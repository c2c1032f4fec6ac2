// SPDX-License-Identifier: GPL-3.0-or-later
#include "change_writer.h"

#include "event_wait.h"

#include "keeper/threaded_store_access.h"

#include <QDateTime>

#include <algorithm>
#include <utility>

namespace soak {

namespace {

// Each keeper's look at its list is a lookup: looking this often costs nothing
// and keeps the figures within a few milliseconds.
constexpr int kLookMs = 5;

// Folds one period's figures into a running total; the slowest time stays the larger of the two,
// and a period with no slowest time leaves the total's as it was.
void addTo(ChangeWriter::Counts* counts, const ChangeWriter::Counts& more) {
  counts->made += more.made;
  counts->seenByAll += more.seenByAll;
  counts->failed += more.failed;
  if (more.slowestMs) counts->slowestMs = std::max(counts->slowestMs.value_or(0), *more.slowestMs);
}

}  // namespace

// Store errors reported with a non-empty message are kept in m_problems with a "writer: " prefix;
// empty messages are dropped.
ChangeWriter::ChangeWriter(const QString& address, int everyMs, Behind behind)
    : m_store(std::make_unique<keeper::ThreadedStoreAccess>(address, keeper::SqliteUsersStore::OpenMode::ExistingOnly,
                                                            [this](const QString& error) {
                                                              if (!error.isEmpty())
                                                                m_problems.append("writer: " + error.toUtf8());
                                                            })),
      m_behind(std::move(behind)) {
  // m_every paces the writes, while m_look re-checks the keepers every kLookMs only while a
  // written change waits to be seen.
  m_every.setInterval(everyMs);
  m_look.setInterval(kLookMs);
  connect(&m_every, &QTimer::timeout, this, &ChangeWriter::change);
  connect(&m_look, &QTimer::timeout, this, &ChangeWriter::look);
}

ChangeWriter::~ChangeWriter() = default;

void ChangeWriter::start() { m_every.start(); }

// Stops new writes, lets the event loop run until the write in flight is back and seen, or until
// `until`, then counts whatever is still unseen as missed.
void ChangeWriter::settle(qint64 until) {
  m_every.stop();
  runUntil([this] { return !m_writing && !m_pending; }, until);
  if (m_pending) missed(*std::exchange(m_pending, std::nullopt));
}

// Adds the period to the running total and hands back the period's figures, starting the next
// period from zero.
ChangeWriter::Counts ChangeWriter::takePeriod() {
  addTo(&m_total, m_period);
  return std::exchange(m_period, {});
}

// Entry N is added at rank 10, raised to 30, then removed; then entry N+1.
void ChangeWriter::change() {
  // A change still unseen by some keeper when the next turn comes is counted as missed before
  // anything new is written.
  if (m_pending) missed(*std::exchange(m_pending, std::nullopt));
  if (m_writing) return;  // the last write is not back yet: this turn is skipped
  const int step = m_step++;
  const QByteArray name = "soakchange" + QByteArray::number(step / 3);
  // Step 0 gives rank 10, step 1 rank 30, step 2 no rank (a removal); step 3 starts over with
  // soakchange1.
  const std::optional<int> rank = step % 3 == 2 ? std::nullopt : std::optional<int>(step % 3 == 0 ? 10 : 30);
  struct Written {
    bool ok = false;
    QString error;
    qint64 at = 0;
  };
  // Shared by the work and the completion so the result outlives the work closure until the
  // completion reads it.
  auto written = std::make_shared<Written>();
  m_writing = true;
  m_store->Run(
      [name, rank, written](keeper::UsersStore& store) {
        if (rank) {
          const keeper::Entry entry{name, *rank, false, false, {}, "soak writer", QDateTime::currentMSecsSinceEpoch()};
          written->ok = store.PutEntry(entry, &written->error);
        } else {
          bool removed = false;
          written->ok = store.RemoveEntry(name, "soak writer", &removed, &written->error);
        }
        // The commit time from which the time to be seen by all keepers is measured.
        written->at = steadyMs();
      },
      [this, name, rank, written] {
        m_writing = false;
        if (!written->ok) {
          ++m_period.failed;
          m_problems.append("writer: " + name + ": " + written->error.toUtf8());
          return;
        }
        // Looks once at once; only if some keeper is still behind does the 5 ms polling start.
        m_pending = Pending{name, rank, written->at};
        look();
        if (m_pending) m_look.start();
      });
}

void ChangeWriter::look() {
  // m_behind gives the number of keepers not yet showing the change; zero means all have it.
  if (!m_pending || m_behind(m_pending->name, m_pending->rank) > 0) return;
  const qint64 took = steadyMs() - m_pending->committedAt;
  ++m_period.made;
  ++m_period.seenByAll;
  m_period.slowestMs = std::max(m_period.slowestMs.value_or(0), took);
  m_pending.reset();
  m_look.stop();
}

// Counted as made but not seen by all, with how many keepers were behind and how long since the
// commit.
void ChangeWriter::missed(const Pending& pending) {
  m_look.stop();
  ++m_period.made;
  m_problems.append("writer: " + QByteArray::number(m_behind(pending.name, pending.rank)) + " keepers did not show " +
                    pending.name + (pending.rank ? " at rank " + QByteArray::number(*pending.rank) : " removed") +
                    " after " + QByteArray::number(steadyMs() - pending.committedAt) + " ms");
}

}  // namespace soak
