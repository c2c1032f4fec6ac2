// SPDX-License-Identifier: GPL-3.0-or-later
// The clan-rank mapping as a bot's settings and quorvane-cli's flag write it.

#include "keeper/clan_ranks.h"

#include <gtest/gtest.h>

using keeper::ClanRankMap;

namespace {

// One mapping as written, the rank each clan rank gets, and the text FormatClanRanks gives back,
// which lists the highest clan rank first and leaves out ranks set to none.
struct Written {
  const char* text;
  std::array<int, 5> ranks;  // initiate .. chieftain; -1 none
  const char* shown;         // as written back
};

TEST(ClanRanks, MappingsAreReadInAnyOrderCaseAndSeparator) {
  const Written cases[] = {
      {"", {-1, -1, -1, -1, -1}, ""},
      {"  ", {-1, -1, -1, -1, -1}, ""},
      {"Chieftain 90, Shaman 70, Grunt 40, Peon 20",
       {-1, 20, 40, 70, 90},
       "Chieftain 90, Shaman 70, Grunt 40, Peon 20"},
      {"Chieftain 90,", {-1, -1, -1, -1, 90}, "Chieftain 90"},
      {"peon=5,INITIATE:0 , shaman  100", {0, 5, -1, 100, -1}, "Shaman 100, Peon 5, Initiate 0"},
  };
  for (const Written& c : cases) {
    QByteArray error;
    // Each case must be read, give the expected slots and write back as shown; reading that
    // written text again must give an equal map. For "peon=5,INITIATE:0 , shaman  100" the slots
    // are {0, 5, -1, 100, -1}: initiate 0, peon 5, grunt none, shaman 100, chieftain none.
    const std::optional<ClanRankMap> map = keeper::ParseClanRanks(c.text, &error);
    ASSERT_TRUE(map) << c.text << ": " << error.constData();
    EXPECT_EQ(map->Ranks, c.ranks) << c.text;
    EXPECT_EQ(keeper::FormatClanRanks(*map), QByteArray(c.shown)) << c.text;
    EXPECT_EQ(keeper::ParseClanRanks(keeper::FormatClanRanks(*map), nullptr), map) << c.text;
  }
}

TEST(ClanRanks, AnythingElseIsRefusedWithWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {"Chieftain", "clan ranks are written as"},           {"Warlord 90", "\"Warlord\" is no clan rank"},
      {"Shaman 101", "must be a number from 0 to 100"},     {"Shaman -1", "must be a number from 0 to 100"},
      {"Shaman seventy", "must be a number from 0 to 100"}, {"Shaman 70 Grunt 40", "clan ranks are written as"},
      {"Shaman 70, shaman 60", "Shaman is given twice"},
  };
  // Each refusal must return no map and an error holding the phrase: a rank with no number, an
  // unknown rank, a number outside 0 to 100 or no number, two ranks without a comma, and one rank
  // given twice in different case.
  for (const auto& [text, why] : cases) {
    QByteArray error;
    EXPECT_FALSE(keeper::ParseClanRanks(text, &error)) << text;
    EXPECT_TRUE(error.contains(why)) << text << ": " << error.constData();
  }
}

}  // namespace
