// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/bot_state.h"

#include <QObject>

#include <memory>

class Quorvane;

namespace scripting {

// What one bot is now (its name, its channel and the users in it), kept from
// its component's events, so that scripts started later see the bot as it is.
class BotWatch {
public:
  explicit BotWatch(Quorvane& component);
  ~BotWatch();
  BotWatch(const BotWatch&) = delete;
  BotWatch& operator=(const BotWatch&) = delete;

  const BotState& state() const { return m_state; }

private:
  BotState m_state;
  std::unique_ptr<QObject> m_links;
};

}  // namespace scripting
