// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <array>
#include <optional>

namespace keeper {

// Clan ranks as the server numbers them.
constexpr int kInitiate = 0;  // a member for less than a week
constexpr int kPeon = 1;
constexpr int kGrunt = 2;
constexpr int kShaman = 3;
constexpr int kChieftain = 4;
constexpr int kClanRanks = 5;

// "Initiate", "Peon", "Grunt", "Shaman", "Chieftain"; "rank N" for any other value.
QByteArray ClanRankWord(int clanRank);

// Keeper ranks given to the members of the bot's clan who have no entry of
// their own, one per clan rank; a clan rank left out gives none.
struct ClanRankMap {
  std::array<int, kClanRanks> Ranks{{-1, -1, -1, -1, -1}};  // -1: none

  bool Empty() const;
  // The keeper rank for the clan rank, or -1.
  int For(int clanRank) const;

  friend bool operator==(const ClanRankMap&, const ClanRankMap&) = default;
};

// Reads "Chieftain 90, Shaman 70, Grunt 40, Peon 20" (any order and letter
// case, Initiate too; "=" or ":" may stand between word and rank; empty: no
// mapping). Nothing, with *error saying why, for anything else.
std::optional<ClanRankMap> ParseClanRanks(const QByteArray& text, QByteArray* error);
// The mapping as ParseClanRanks reads it, highest clan rank first; empty for none.
QByteArray FormatClanRanks(const ClanRankMap& map);

}  // namespace keeper
