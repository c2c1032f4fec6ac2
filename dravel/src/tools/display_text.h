// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace dravel {

// Where a text from a server (a name, a channel, a message, a profile value)
// is shown.
enum class TextPlace {
  InLine,   // a piece of a line, beside the window's own text and other pieces
  OwnLine,  // the whole of a one-line box, a list entry or a title
  OwnBox,   // the whole of a box of several lines
};

// The mark shown where a text breaks its line.
inline constexpr char16_t kLineBreakMark = u'\u21B5';

// A text from a server as the window shows it, so that it can neither pass
// for other text nor move the text around it:
//   - the characters that override or embed a direction, open or close an
//     isolate (U+202A..U+202E, U+2066..U+2069) are dropped: they could reverse
//     what follows them, up to the end of the line;
//   - a line break (CR LF, CR, LF, VT, FF, NEL, U+2028, U+2029, and the
//     separators U+001C..U+001E that end a paragraph for text direction) shows
//     as kLineBreakMark, except in a box of several lines, where it stays a
//     line break: a piece could otherwise start a line of its own, time and
//     name included;
//   - a piece of a line that holds right-to-left text is isolated
//     (U+2068 ... U+2069): its letters keep their order, but the colon, the
//     numbers and the words beside it cannot be drawn into it.
// Text without any of these (most text, all of plain ASCII) comes back as it is.
QString shownText(const QString& text, TextPlace place = TextPlace::InLine);

}  // namespace dravel
