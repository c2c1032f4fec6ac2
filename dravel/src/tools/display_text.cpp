// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/display_text.h"

namespace dravel {

namespace {

constexpr char16_t kIsolate = u'\u2068';  // first strong isolate: the piece's own direction
constexpr char16_t kIsolateEnd = u'\u2069';

bool isLineBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}

bool isDirectionControl(char16_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

bool isRightToLeft(char32_t c) {
  const QChar::Direction d = QChar::direction(c);
  return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN;
}

}  // namespace

QString shownText(const QString& text, TextPlace place) {
  const QChar* const chars = text.constData();
  const qsizetype size = text.size();
  bool changes = false;
  bool rightToLeft = false;
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = chars[i].unicode();
    if (c < 0x0590) {  // below the first right-to-left script only breaks matter
      if ((c < 0x20 || (c >= 0x80 && c < 0xA0)) && isLineBreak(c)) changes = true;
      continue;
    }
    if (isLineBreak(c) || isDirectionControl(c)) {
      changes = true;
    } else if (!rightToLeft) {
      char32_t point = c;
      if (QChar::isHighSurrogate(c) && i + 1 < size && chars[i + 1].isLowSurrogate())
        point = QChar::surrogateToUcs4(c, chars[++i].unicode());
      rightToLeft = isRightToLeft(point);
    }
  }
  const bool isolate = rightToLeft && place == TextPlace::InLine;
  if (!changes && !isolate) return text;

  QString shown;
  shown.reserve(size + 2);
  if (isolate) shown += QChar(kIsolate);
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = chars[i].unicode();
    if (isDirectionControl(c)) continue;
    if (isLineBreak(c)) {
      if (c == u'\r' && i + 1 < size && chars[i + 1] == u'\n') ++i;  // CR LF is one break
      shown += QChar(place == TextPlace::OwnBox ? u'\n' : kLineBreakMark);
      continue;
    }
    shown += chars[i];
  }
  if (isolate) shown += QChar(kIsolateEnd);
  return shown;
}

}  // namespace dravel
