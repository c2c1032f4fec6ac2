// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/friend_words.h"

#include <QList>

namespace quorvane {

QByteArray friendLocationWord(quint8 location) {
  switch (location) {
    case 0: return "offline";
    case 1: return "not in chat";
    case 2: return "in chat";
    case 3: return "in a public game";
    case 4: return "in a private game";
    case 5: return "in a private game, mutual";
    default: return "unknown location " + QByteArray::number(location);
  }
}

QByteArray friendStatusWords(quint8 status) {
  QList<QByteArray> words;
  if (status & 0x01) words.append("mutual");
  if (status & 0x02) words.append("do not disturb");
  if (status & 0x04) words.append("away");
  return words.join(", ");
}

}  // namespace quorvane
