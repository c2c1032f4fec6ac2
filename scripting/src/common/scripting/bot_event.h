// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/bot_state.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace scripting {

// A component's event as scripts hear it: "talk" with the user and the text,
// "channel" with the channel's name, and so on (docs/scripting.md).
struct BotEvent {
  int bot = -1;
  QString name;
  std::optional<ChannelUser> user;  // for the user events
  std::optional<QString> text;      // talk, emote, whisper: what the user said
  QStringList args;                 // the other events' texts
};

// What the event changes in the bot's state: the same on both sides of the
// runner's pipe, so the runner's copy follows the host's.
void applyEvent(BotState& state, const BotEvent& event);

}  // namespace scripting
