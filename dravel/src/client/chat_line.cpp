// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/chat_line.h"

namespace dravel {

namespace {

// Adjacent text of one colour is one run, as a line written by hand would have it.
void append(ChatLine& line, const ChatRun& run) {
  if (run.text.isEmpty()) return;
  if (!line.isEmpty() && line.last().colour == run.colour)
    line.last().text += run.text;
  else
    line.append(run);
}

}  // namespace

ChatLine sentenceLine(Colour colour, const QString& sentence, const ChatLine& fills, Colour after) {
  ChatLine line;
  QString text;
  bool filled = false;
  const auto flush = [&](Colour c) {
    append(line, {c, text});
    text.clear();
  };
  for (qsizetype i = 0; i < sentence.size(); ++i) {
    const QChar c = sentence[i];
    const bool placeholder = c == u'%' && i + 1 < sentence.size() && sentence[i + 1] >= u'1' && sentence[i + 1] <= u'9';
    const qsizetype fill = placeholder ? sentence[i + 1].unicode() - u'1' : -1;
    if (fill < 0 || fill >= fills.size()) {
      text += c;
      continue;
    }
    flush(colour);
    filled = true;
    append(line, fills[fill]);
    ++i;
  }
  text += QLatin1String(kLineEnd);
  flush(filled ? after : colour);
  return line;
}

}  // namespace dravel
