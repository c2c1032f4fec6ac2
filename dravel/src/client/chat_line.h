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

}  // namespace dravel
