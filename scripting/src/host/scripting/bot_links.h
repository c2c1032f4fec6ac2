// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/bot_event.h"

#include <QObject>

#include <functional>
#include <memory>

class Quorvane;

namespace scripting {

// Turns a component's events into the events scripts hear, the users resolved
// against the bot's state as it was before the event. Events the host makes up
// (SimulateEvent) are left out: scripts act on what the server says, as the
// keeper does. The connections go with the returned object.
std::unique_ptr<QObject> linkBot(int id, Quorvane& component, std::function<const BotState*()> state,
                                 std::function<void(const BotEvent&)> deliver);

}  // namespace scripting
