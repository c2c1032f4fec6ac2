// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace keeper {

// What the server tells of a user as they are seen in the channel, beyond
// the name and flags: what the keeper's rules read.
struct UserFacts {
  QByteArray Product;  // the product code in reading order ("W2BN", "WAR3"); empty when unknown
  // As the server sent it, or as the component describes it to hosts (a
  // sentence that names the level: see StatstringLevel).
  QByteArray Statstring;
  qint32 Ping = 0;  // milliseconds; -1 where the server could not measure one
  qint32 Flags = 0;

  // The flag the server sets for a user without UDP.
  static constexpr qint32 kNoUdpFlag = 0x10;
};

// The level a statstring gives: a Warcraft III player's level ("3RAW ICON
// LEVEL [CLAN]", and the same for the expansion) or a Diablo II realm
// character's (the byte at 25 of the data after "CODEREALM,NAME,"). The
// component hands hosts the statstring's description instead, and the level
// is read from that as well ("Warcraft III: ... (Level: 12, ...", "Diablo II
// (... NAME, a [dead ][hardcore ]level 12 CLASS ..."). -1 for other
// products, open characters and texts too short or garbled to tell.
int StatstringLevel(const QByteArray& statstring);

}  // namespace keeper
