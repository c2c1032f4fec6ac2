// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client/chat_line.h"

#include <QTextCursor>

class QTextEdit;

// Writing into the chat view. Every text goes in as plain text with a
// character format, so nothing a server sends can act as markup.
namespace dravel::chat_view {

// The view keeps below about kTrimAbove characters (line breaks counting two)
// by dropping whole lines from the top; at least kKeepAtLeast remain.
inline constexpr int kTrimAbove = 15000;
inline constexpr int kKeepAtLeast = 2000;

// A line that comes while the view is idle is written at once, and the view
// scrolls to it when the current turn of the event loop is over. For kFrameMs
// after that the view is busy: lines wait, and the next frame writes them
// together, lays them out once and scrolls once. A busy channel is drawn ten
// times a second, however many lines it brings. A crowded one, whose lines
// came faster than kCrowdedLinesPerSecond since the last frame, is drawn four
// times a second: its lines pass faster than anyone reads them, and each frame
// costs about as much as a dozen lines.
inline constexpr int kFrameMs = 100;
inline constexpr int kCrowdedFrameMs = 250;
inline constexpr int kCrowdedLinesPerSecond = 30;

// Appends the runs at the end of the view, each in its colour, then trims.
void addChat(QTextEdit& view, const ChatLine& runs);

// Appends the runs at the end of the view, each in its colour.
void appendRuns(QTextEdit& view, const ChatLine& runs);

// Empties the view; lines waiting for the next frame go too.
void clear(QTextEdit& view);

// Every write made while an EditBlock lives is one change of the view's
// document, which the view then lays out once rather than once per write.
// (While the view is busy the writes wait and go in with the next frame.)
class EditBlock {
public:
  explicit EditBlock(QTextEdit& view);
  ~EditBlock();
  EditBlock(const EditBlock&) = delete;
  EditBlock& operator=(const EditBlock&) = delete;

private:
  QTextCursor cursor;
};

// The view's length with every line break counted as CR LF.
int plainLength(const QTextEdit& view);

// Drops lines from the top when the view has grown past kTrimAbove.
void trim(QTextEdit& view);

// Writes what waits, puts the insertion point at the end, nothing selected,
// and shows it.
void scrollToEnd(QTextEdit& view);

// Draws the next frame now if one is due: writes what waits and scrolls to
// the end. Whatever reads the view's text or layout settles it first.
void settle(QTextEdit& view);

}  // namespace dravel::chat_view
