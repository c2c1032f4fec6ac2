// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace scripting {

// How text a script sends becomes chat lines. Nothing sent carries a line
// break or a NUL: a text is cut at its line breaks (CR, LF, CRLF, U+0085,
// U+2028, U+2029) into one line each, empty lines dropped, and every other
// control character becomes a space.
QStringList chatLines(const QString& text);

// The text as one line: line breaks and control characters become spaces.
QString oneLine(const QString& text);

// Whether a line may be said in the channel: not a server command, except an
// emote (/me, /emote).
bool maySay(const QString& line);

// Whether a user name may be named in a /w, /kick or /ban line: 1 to 64
// characters, none of them a space or a control character.
bool validUserName(const QString& name);

}  // namespace scripting
