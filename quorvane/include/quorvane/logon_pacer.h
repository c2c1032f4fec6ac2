// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

// Spaces out the logons of a process's bots. Servers of this service refuse or
// briefly ban an address that opens logons too fast, as happens when a server
// restarts and every bot comes back at once. One pacer is shared by all the
// bots of a host: at most one logon starts per chat server address every
// LogonSpacing milliseconds, in the order the bots asked. A bot whose turn has
// not come waits in the pacer, and the pacer says so (LogonWaiting).
//
// The host asks with Connect (or the reconnection helper, given the pacer,
// asks for each of its tries). A bot that goes offline while it waits is taken
// out with Cancel; a deleted component leaves by itself, as does one whose
// host called its Connect directly meanwhile.

#include <quorvane/quorvane_export.h>

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class Quorvane;

namespace quorvane {

class QUORVANE_EXPORT LogonPacer : public QObject {
  Q_OBJECT
public:
  // Milliseconds on a monotonic clock.
  using Clock = std::function<qint64()>;

  static const qint32 DefaultSpacing;  // 1500 milliseconds

  explicit LogonPacer(QObject* parent = nullptr);
  // Tests give the clock, and move it on with StartDue.
  explicit LogonPacer(Clock clock, QObject* parent = nullptr);
  ~LogonPacer() override;

  qint32 LogonSpacing() const;
  // Negative counts as 0: no spacing.
  void setLogonSpacing(qint32 Milliseconds);

  // Calls the component's Connect when its server's turn comes: at once when
  // no logon to that server started within the spacing and no bot waits ahead
  // of it. A bot that already waits keeps its place. Returns the milliseconds
  // it waits, 0 when it connected now.
  qint64 Connect(Quorvane* component);
  // The same, calling `start` instead of the component's Connect when the turn
  // comes (the reconnection helper's try). A later request of the same
  // component keeps its place and replaces `start`.
  qint64 Request(Quorvane* component, std::function<void()> start);
  // The component no longer waits. False when it did not wait.
  bool Cancel(Quorvane* component);
  bool Waiting(const Quorvane* component) const;

  // Starts every logon whose turn has come on the clock. The pacer's own timer
  // calls it; tests call it after moving their clock.
  void StartDue();

  // The server address a component's logons are paced by: host in lower case
  // and port, the default port when it names none.
  static QByteArray ServerKey(const Quorvane& component);

signals:
  // The component's logon starts in Seconds (rounded up), after the bots ahead of it.
  void LogonWaiting(Quorvane* component, qint32 Seconds);

private:
  struct Private;
  std::unique_ptr<Private> d;
};

}  // namespace quorvane
