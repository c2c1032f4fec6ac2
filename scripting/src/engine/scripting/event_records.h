// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/bot_event.h"
#include "scripting/bot_state.h"

#include <QVariantMap>

#include <optional>

namespace scripting {

// Friends, clan members and invitations as the plain objects scripts get
// (docs/scripting.md), made anew for each engine that is given one.
QVariantMap friendRecord(const Friend& f);
QVariantMap memberRecord(const ClanMember& member);
// The bot's clan, none when it is in none.
std::optional<QVariantMap> clanRecord(const BotState& state);

// The one object a handler gets after the bot, for the events that give one
// (friend, clanMember, clanInvitation); none for the others.
std::optional<QVariantMap> eventRecord(const BotEvent& event);

}  // namespace scripting
