// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// Where a friend is (the location byte of packets 0x65 to 0x67): "offline",
// "not in chat", "in chat", "in a public game", "in a private game" (4: the
// game's name withheld), "in a private game, mutual" (5: its name given);
// "unknown location N" for any other value.
QByteArray friendLocationWord(quint8 location);
// The status bits as words joined by ", ": "mutual", "do not disturb", "away";
// empty when none is set. Bits no server sends are left out.
QByteArray friendStatusWords(quint8 status);

}  // namespace quorvane
