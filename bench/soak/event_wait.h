// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace soak {

// Milliseconds on the steady clock: the host's and the servers' child's are the same clock.
inline qint64 steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs the event loop until the condition holds (true) or the steady clock
// reaches `until` (false); between events it blocks, woken every 20 ms.
inline bool runUntil(const std::function<bool()>& condition, qint64 until) {
  QTimer wake;
  wake.start(20);
  while (!condition()) {
    if (steadyMs() >= until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

inline void runUntil(qint64 until) {
  runUntil([] { return false; }, until);
}

}  // namespace soak
