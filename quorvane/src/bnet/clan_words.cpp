// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/clan_words.h"

namespace quorvane {

QByteArray clanRankWord(quint8 rank) {
  static const char* const kRanks[] = {"initiate", "peon", "grunt", "shaman", "chieftain"};
  if (rank < std::size(kRanks)) return kRanks[rank];
  return "unknown rank " + QByteArray::number(rank);
}

QByteArray clanStatusWord(quint8 status) {
  if (status == 0) return "offline";
  if (status == 1) return "online";
  return "unknown status " + QByteArray::number(status);
}

QByteArray clanTagText(quint32 tag) {
  QByteArray text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((tag >> shift) & 0xFF);
    if (c != '\0') text.append(c);
  }
  return text;
}

std::optional<quint32> clanTagValue(const QByteArray& text) {
  if (text.isEmpty() || text.size() > 4) return std::nullopt;
  quint32 tag = 0;
  int shift = 24;
  for (char c : text) {
    if (c <= ' ' || c > '~') return std::nullopt;
    tag |= quint32{static_cast<quint8>(c)} << shift;
    shift -= 8;
  }
  return tag;
}

}  // namespace quorvane
