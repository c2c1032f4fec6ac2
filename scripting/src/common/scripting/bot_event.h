// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/bot_state.h"

#include <QList>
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
  QStringList args;                 // the other events' texts; for "friend" and "clanMember" the kind first
  std::optional<Friend> friendEntry = std::nullopt;  // "friend": the friend as now (removed: as last known)
  std::optional<ClanMember> member = std::nullopt;   // "clanMember": the member as now (removed: as last known)
  // The events' numbers: a friend's entry (moved: the new, then the old);
  // a member's rank and status before the event (-1 when not known); an
  // invitation's id and whether it founds the clan; a list's count.
  QList<qint32> numbers = {};
};

// Events that keep the bot's state but that scripts do not hear: a new friends
// list or clan roster begins (numbers: its count), the clan told at logon
// (args: tag and rank word; numbers: rank).
inline constexpr char16_t kFriendsListEvent[] = u"friendsList";
inline constexpr char16_t kClanMemberListEvent[] = u"clanMemberList";
inline constexpr char16_t kClanInfoEvent[] = u"clanInfo";

// What the event changes in the bot's state: the same on both sides of the
// runner's pipe, so the runner's copy follows the host's.
void applyEvent(BotState& state, const BotEvent& event);

}  // namespace scripting
