// SPDX-License-Identifier: LGPL-3.0-or-later
#include "component/event_relay.h"

namespace quorvane {

EventRelay::~EventRelay() {
  for (Guard* g = m_innermost; g; g = g->m_outer) g->m_relay = nullptr;
}

}  // namespace quorvane
