// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace quorvane {

// Cuts a line into pieces of at most `maxBytes` bytes: after the last word that
// fits (the spaces where it is cut are dropped), or where no space is, at the
// last UTF-8 character boundary that fits (bytes that are not UTF-8 are cut at
// the limit). A line that fits is one piece, unchanged; an empty line gives none.
// The most bytes of message that may follow `prefix` in one packet the send
// rule lets leave (the quota's 4 units).
qsizetype messageRoom(const QByteArray& prefix);

QByteArrayList splitLine(const QByteArray& line, qsizetype maxBytes);

// Cuts a line to be said in chat into packets the send rule can let leave: each
// costs at most the quota's 4 units, which is 160 bytes of plain text (the
// server's own limit, 200 bytes, would cost 5 units: always warned and dropped).
// Whispers, replies and emotes repeat their command, and the name whispered to,
// in every piece, so the message stays what it was. Other commands are never
// cut, since their tail would be said in the channel: the server answers one
// that is too long. A line that needs no cutting is one piece, unchanged.
QByteArrayList splitForChat(const QByteArray& line);

}  // namespace quorvane
