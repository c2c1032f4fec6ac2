// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/chat_line.h"

namespace dravel {

ChatLine sentenceLine(Colour colour, const QString& sentence, const ChatLine& fills, Colour after) {
  ChatLine line;
  QString text;
  bool filled = false;
  const auto flush = [&](Colour c) {
    if (!text.isEmpty()) line.append({c, text});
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
    if (!fills[fill].text.isEmpty()) line.append(fills[fill]);
    ++i;
  }
  text += QLatin1String(kLineEnd);
  flush(filled ? after : colour);
  return line;
}

}  // namespace dravel
