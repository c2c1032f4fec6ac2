// SPDX-License-Identifier: GPL-3.0-or-later
#include "logon_gaps.h"

#include <algorithm>

namespace soak {

void LogonGaps::add(qint64 at) {
  if (!m_window.isEmpty()) {
    const qint64 gap = at - m_window.last();
    m_shortestGap = m_shortestGap ? std::min(*m_shortestGap, gap) : gap;
  }
  while (!m_window.isEmpty() && at - m_window.first() >= m_spacing) m_window.removeFirst();
  m_window.append(at);
  ++m_starts;
  m_mostInWindow = std::max(m_mostInWindow, int(m_window.size()));
}

// The recent starts stay: the next period's first gap and window reach back to them.
void LogonGaps::newPeriod() {
  m_starts = 0;
  m_mostInWindow = 0;
  m_shortestGap.reset();
}

}  // namespace soak
