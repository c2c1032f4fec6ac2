// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client/colours.h"

#include <QList>
#include <QString>

namespace dravel {

// One run of a chat line: text written in one colour.
struct ChatRun {
  Colour colour = colours::White;
  QString text;
  bool operator==(const ChatRun&) const = default;
};

// A pair list: a chat line or a piece of one, as runs in order. A line ends
// with CR LF inside its last text; the list itself adds no line break.
using ChatLine = QList<ChatRun>;

inline constexpr const char* kLineEnd = "\r\n";

// A whole line of one run: the text in one colour, ended by CR LF.
inline ChatLine wholeLine(Colour colour, const QString& text) { return {{colour, text + QLatin1String(kLineEnd)}}; }

// A whole line from a (translated) sentence whose %1..%9 stand for runs of
// their own colour, taken from `fills` in number order: the sentence's text is
// in `colour`, the text after its last placeholder in `after`, and CR LF ends
// it. A fill's text is never read for placeholders.
ChatLine sentenceLine(Colour colour, const QString& sentence, const ChatLine& fills, Colour after);
inline ChatLine sentenceLine(Colour colour, const QString& sentence, const ChatLine& fills) {
  return sentenceLine(colour, sentence, fills, colour);
}

}  // namespace dravel
