// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace bench {

// How late the event loop runs a timer: a precise timer every `intervalMs`,
// and the longest delay between when it was due and when it fired.
class LoopLag : public QObject {
public:
  explicit LoopLag(int intervalMs = 10) : m_interval(intervalMs) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
      const qint64 now = m_clock.nsecsElapsed();
      const qint64 late = now - m_last - qint64(m_interval) * 1000000;
      if (late > m_worst) m_worst = late;
      m_last = now;
    });
  }
  void start() {
    m_worst = 0;
    m_clock.start();
    m_last = 0;
    m_timer.start();
  }
  void stop() { m_timer.stop(); }
  double worstMs() const { return static_cast<double>(m_worst) / 1e6; }

private:
  int m_interval;
  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_last = 0;
  qint64 m_worst = 0;
};

}  // namespace bench
