#pragma once

#include "client/chat_line.h"

class QTextEdit;

// Writing into the chat view. Every text goes in as plain text with a
// character format, so nothing a server sends can act as markup.
namespace dravel::chat_view {

// The view keeps below about kTrimAbove characters (line breaks counting two)
// by dropping whole lines from the top; at least kKeepAtLeast remain.
inline constexpr int kTrimAbove = 15000;
inline constexpr int kKeepAtLeast = 2000;

// Appends the runs at the end of the view, each in its colour, then trims.
void addChat(QTextEdit& view, const ChatLine& runs);

// Appends the runs at the end of the view, each in its colour.
void appendRuns(QTextEdit& view, const ChatLine& runs);

// The view's length with every line break counted as CR LF.
int plainLength(const QTextEdit& view);

// Drops lines from the top when the view has grown past kTrimAbove.
void trim(QTextEdit& view);

// Puts the insertion point at the end, nothing selected, and shows it.
void scrollToEnd(QTextEdit& view);

}  // namespace dravel::chat_view
