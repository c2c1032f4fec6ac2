// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace keeper {
class ThreadedStoreAccess;
}

namespace soak {

// Another writer on the users database, on a connection of its own as an
// owner's bot on another machine has: at a steady pace it adds an entry,
// changes its rank, then removes it, and follows every keeper until its list
// shows the change. A change not shown by every keeper when the next is due
// is a miss.
class ChangeWriter : public QObject {
  Q_OBJECT
public:
  // How many keepers' lists do not yet show `name` at `rank` (nothing: absent).
  using Behind = std::function<int(const QByteArray& name, std::optional<int> rank)>;

  // A change counts in the period it was seen by every keeper, or missed.
  struct Counts {
    int made = 0;                     // changes the database took
    int seenByAll = 0;                // of them, shown by every keeper in time
    int failed = 0;                   // changes the database refused
    std::optional<qint64> slowestMs;  // from the commit to the last keeper showing it
  };

  ChangeWriter(const QString& address, int everyMs, Behind behind);
  ~ChangeWriter() override;

  // The first change comes one interval from now.
  void start();
  // No further change; the one under way may still be seen until `until`
  // (steady clock), after which it is a miss.
  void settle(qint64 until);

  // The figures since the last call, and for the whole run.
  Counts takePeriod();
  const Counts& total() const { return m_total; }
  // A refused change, a change some keepers never showed.
  const QByteArrayList& problems() const { return m_problems; }

private:
  struct Pending {
    QByteArray name;
    std::optional<int> rank;
    qint64 committedAt = 0;
  };

  void change();
  void look();
  void missed(const Pending& pending);

  std::unique_ptr<keeper::ThreadedStoreAccess> m_store;
  Behind m_behind;
  QTimer m_every;
  QTimer m_look;
  int m_step = 0;
  bool m_writing = false;
  std::optional<Pending> m_pending;
  Counts m_period;
  Counts m_total;
  QByteArrayList m_problems;
};

}  // namespace soak
