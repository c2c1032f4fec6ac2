// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

namespace soak {

// How fast logons start at one server: the most starts within any window of
// `spacing` milliseconds (the window half-open, so two starts exactly `spacing`
// apart are in different windows) and the shortest gap between two starts.
// Times come in order; the history goes on across periods, the figures start
// over with each period.
class LogonGaps {
public:
  explicit LogonGaps(qint64 spacing) : m_spacing(spacing) {}

  void add(qint64 at);
  void newPeriod();

  int starts() const { return m_starts; }
  int mostInWindow() const { return m_mostInWindow; }
  std::optional<qint64> shortestGap() const { return m_shortestGap; }

private:
  qint64 m_spacing;
  QList<qint64> m_window;  // the starts less than `spacing` before the last one
  int m_starts = 0;
  int m_mostInWindow = 0;
  std::optional<qint64> m_shortestGap;
};

}  // namespace soak
