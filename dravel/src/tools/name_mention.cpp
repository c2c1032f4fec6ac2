// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/name_mention.h"

namespace dravel {

namespace {

bool isWordCharacter(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c); }

// The code point that ends just before `at`, and the one that starts at `at`.
char32_t before(const QString& text, qsizetype at) {
  const QChar last = text[at - 1];
  if (last.isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate())
    return QChar::surrogateToUcs4(text[at - 2], last);
  return last.unicode();
}

char32_t after(const QString& text, qsizetype at) {
  const QChar first = text[at];
  if (first.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
    return QChar::surrogateToUcs4(first, text[at + 1]);
  return first.unicode();
}

}  // namespace

bool mentionsName(const QString& text, const QString& name) {
  if (name.isEmpty()) return false;
  for (qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(name, at + 1, Qt::CaseInsensitive)) {
    if (at > 0) {
      const char32_t c = before(text, at);
      if (c == U'*' || isWordCharacter(c)) continue;
    }
    const qsizetype end = at + name.size();
    if (end < text.size() && isWordCharacter(after(text, end))) continue;
    return true;
  }
  return false;
}

}  // namespace dravel
