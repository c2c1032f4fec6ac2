// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/chat_lines.h"

namespace scripting {

namespace {

// The same breaks chatLines cuts at; a CRLF pair leaves an empty piece between CR and LF, and take
// drops it as blank.
bool isLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

// C0 controls below U+0020 (NUL included), then DEL and the C1 range U+007F to U+009F; U+0085 is
// in this range, so in oneLine the break test adds only U+2028 and U+2029.
bool isControl(QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); }

QString withoutControls(QString line) {
  for (QChar& c : line) {
    if (isControl(c)) c = u' ';
  }
  return line;
}

}  // namespace

QStringList chatLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  // Cuts text[start, end), blanks its controls, and keeps it only if something other than
  // whitespace is left: "hi\r\n\r\nyo" gives "hi" and "yo".
  const auto take = [&](qsizetype end) {
    const QString line = withoutControls(text.mid(start, end - start));
    if (!line.trimmed().isEmpty()) lines.append(line);
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!isLineBreak(text[i])) continue;
    take(i);
    start = i + 1;
  }
  // The piece after the last break; an empty text gives an empty list.
  take(text.size());
  return lines;
}

QString oneLine(const QString& text) {
  QString line = text;
  for (QChar& c : line) {
    if (isControl(c) || isLineBreak(c)) c = u' ';
  }
  return line;
}

bool maySay(const QString& line) {
  if (!line.startsWith(u'/')) return true;
  // The command word runs from after the slash to the first space, lower-cased: "/ME waves" gives
  // "me", so both "/ME" and "/Emote" pass.
  const QString command = line.mid(1).section(u' ', 0, 0).toLower();
  return command == u"me" || command == u"emote";
}

bool validUserName(const QString& name) {
  // The size counts UTF-16 units, so a name outside the Basic Multilingual Plane uses two per
  // character.
  if (name.isEmpty() || name.size() > 64) return false;
  for (QChar c : name) {
    if (c.isSpace() || isControl(c) || isLineBreak(c)) return false;
  }
  return true;
}

}  // namespace scripting
