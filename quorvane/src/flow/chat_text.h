// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>

namespace quorvane {

// Text said on someone's behalf (a user's request, a script, an automatic
// answer) is chat: no piece of it may ever reach the server as a command.
//
// A text that begins with an emote ("/me ", "/emote ") or a whisper ("/w NAME ",
// "/whisper", "/m", "/msg") keeps that form, repeated in every piece, so the
// server reads the rest as the message. Any other text is plain chat: control
// bytes become spaces, it is cut into pieces the flood rule lets leave, and a
// piece whose first visible character is `/` (after spaces, tabs, no-break or
// other invisible spaces the server might drop) loses those blanks and is said
// behind a quote mark ("'/ban x"). A text that holds nothing visible gives no pieces.
QByteArrayList splitChatText(const QByteArray& text);

// Whether the server could take the line as a command: its first character
// other than blanks and invisible spaces is `/`.
bool mayReadAsCommand(const QByteArray& line);

}  // namespace quorvane
