// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/bot_watch.h"

#include "scripting/bot_event.h"
#include "scripting/bot_links.h"

namespace scripting {

// Id 0; each event is applied straight to m_state, which is declared before m_links, so it
// outlives the connections.
BotWatch::BotWatch(Quorvane& component)
    : m_links(linkBot(
          0, component, [this]() -> const BotState* { return &m_state; },
          [this](const BotEvent& event) { applyEvent(m_state, event); })) {}

BotWatch::~BotWatch() = default;

}  // namespace scripting
