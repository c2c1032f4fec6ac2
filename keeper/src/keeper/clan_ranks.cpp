// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/clan_ranks.h"

#include "keeper/name_rules.h"
#include "keeper/ranks.h"

#include <QByteArrayList>

#include <algorithm>

namespace keeper {

namespace {

// Indexed by the clan rank constants, so this order must match kInitiate through kChieftain.
constexpr const char* kWords[kClanRanks] = {"Initiate", "Peon", "Grunt", "Shaman", "Chieftain"};

}  // namespace

// A value outside 0..4, such as -1, reads "rank -1".
QByteArray ClanRankWord(int clanRank) {
  if (clanRank >= 0 && clanRank < kClanRanks) return kWords[clanRank];
  return "rank " + QByteArray::number(clanRank);
}

// True only when every slot is negative, the -1 that marks a clan rank with no mapping.
bool ClanRankMap::Empty() const {
  return std::all_of(Ranks.begin(), Ranks.end(), [](int rank) { return rank < 0; });
}

// Out-of-range clan ranks give -1, the same as unmapped ones.
int ClanRankMap::For(int clanRank) const { return clanRank >= 0 && clanRank < kClanRanks ? Ranks[clanRank] : -1; }

// Splits on commas and skips blank items. In each item "=" and ":" become spaces, so "shaman=70"
// reads as two words. The word matches a clan rank in any letter case, and the number must lie
// between kLowestRank and kHighestRank.
std::optional<ClanRankMap> ParseClanRanks(const QByteArray& text, QByteArray* error) {
  const auto fail = [&](const QByteArray& why) -> std::optional<ClanRankMap> {
    if (error) *error = why;
    return std::nullopt;
  };
  ClanRankMap map;
  if (text.trimmed().isEmpty()) return map;
  for (QByteArray item : text.split(',')) {
    if (item.trimmed().isEmpty()) continue;  // "Peon 20," or ", ,"
    item.replace('=', ' ').replace(':', ' ');
    const QList<QByteArray> words = item.simplified().split(' ');
    if (words.size() != 2 || words[0].isEmpty()) {
      return fail("clan ranks are written as \"Chieftain 90, Shaman 70, Grunt 40, Peon 20\", not \"" + item.trimmed() +
                  "\"");
    }
    int clanRank = -1;
    for (int i = 0; i < kClanRanks; ++i) {
      if (SameName(words[0], kWords[i])) clanRank = i;
    }
    if (clanRank < 0) {
      return fail("\"" + words[0] + "\" is no clan rank (Initiate, Peon, Grunt, Shaman or Chieftain)");
    }
    bool number = false;
    const int rank = words[1].toInt(&number);
    if (!number || rank < kLowestRank || rank > kHighestRank) {
      return fail("the rank for " + QByteArray(kWords[clanRank]) + " must be a number from 0 to 100, not \"" +
                  words[1] + "\"");
    }
    // A slot no longer at -1 means an earlier item set it, so a repeated clan rank is refused.
    if (map.Ranks[clanRank] >= 0) return fail(QByteArray(kWords[clanRank]) + " is given twice");
    map.Ranks[clanRank] = rank;
  }
  return map;
}

// Writes from Chieftain down, skipping -1 slots: Peon 20 and Chieftain 90 give "Chieftain 90, Peon
// 20", which ParseClanRanks reads back to the same map.
QByteArray FormatClanRanks(const ClanRankMap& map) {
  QByteArray text;
  for (int clanRank = kClanRanks - 1; clanRank >= 0; --clanRank) {
    if (map.Ranks[clanRank] < 0) continue;
    if (!text.isEmpty()) text += ", ";
    text += QByteArray(kWords[clanRank]) + ' ' + QByteArray::number(map.Ranks[clanRank]);
  }
  return text;
}

}  // namespace keeper
