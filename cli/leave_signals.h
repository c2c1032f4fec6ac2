// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSocketNotifier>

namespace cli {

// How long lines read may still take to leave once the program is asked to end.
inline constexpr int kLeaveGraceSeconds = 10;

// Turns SIGTERM and SIGINT into a `leaveRequested` signal on the event loop,
// and SIGHUP into `hangupIgnored`: the handler only writes the signal's number
// to a pipe, which a socket notifier reads. After the first SIGTERM or SIGINT
// the handler puts back the default action, so a second one ends the program
// at once. One instance per process.
class LeaveSignals : public QObject {
  Q_OBJECT
public:
  explicit LeaveSignals(QObject* parent = nullptr);
  ~LeaveSignals() override;

  bool installed() const { return m_notifier != nullptr; }

signals:
  void leaveRequested(int signalNumber);
  void hangupIgnored();

private:
  void onReadable();

  int m_pipe[2] = {-1, -1};
  QSocketNotifier* m_notifier = nullptr;
};

}  // namespace cli
