// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/printers.h"
#include "statstring/describe_statstring.h"

#include <gtest/gtest.h>

using quorvane::DescribeStatstring;

namespace {

struct Case {
  QByteArray statstring;
  QByteArray expected;
};

QByteArray describe(const QByteArray& statstring) {
  QByteArray out;
  DescribeStatstring(statstring, out);
  return out;
}

void expectAll(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(describe(c.statstring), c.expected) << c.statstring.toStdString();
}

TEST(DescribeStatstring, StarcraftFamilyTemplatesByFieldCount) {
  expectAll({
      {"RATS 1520 0 12 0 0 0 0 0 RATS", "Starcraft (12 wins, with a rating of 1520 on the ladder)."},
      {"RATS 0 0 12 0 0 0 0 0 RATS", "Starcraft (12 wins)."},
      {"RATS 0 0 12 0 0 0 0 0", "a Starcraft bot."},
      {"PXES 2001 9 340 0 0 0 0 0 0", "Starcraft: Brood War (340 wins, with a rating of 2001 on the ladder)."},
      {"PXES 0 9 340 0 0 0 0 0 0", "Starcraft: Brood War (340 wins)."},
      {"PXES 0 9 340 0 0 0 0 0 0 ", "a Starcraft: Brood War bot."},
      {"RTSJ 3 0 1 0 0 0 0 0 0", "Japanese Starcraft (1 wins, with a rating of 3 on the ladder)."},
      {"RTSJ 0 0 1 0 0 0 0 0 0", "Japanese Starcraft (1 wins)."},
      {"RTSJ", "a Japanese Starcraft bot."},
      {"NB2W 1 0 0 0 0 0 0 0 0", "Warcraft II (0 wins, with a rating of 1 on the ladder)."},
      {"NB2W 0 0 0 0 0 0 0 0 0", "Warcraft II (0 wins)."},
      {"NB2W 0", "a Warcraft II bot."},
      // The rating is compared as a number but written as it stands.
      {"RATS 01 0 12 0 0 0 0 0 0", "Starcraft (12 wins, with a rating of 01 on the ladder)."},
      {"RATS -5 0 12 0 0 0 0 0 0", "Starcraft (12 wins)."},
      {"RATS x 0 12 0 0 0 0 0 0", "Starcraft (12 wins)."},
      // Two blanks give an empty field, which still counts.
      {"RATS  0 12 0 0 0 0 0 0", "Starcraft (12 wins)."},
      {"RATS 1520 0  0 0 0 0 0 0", "Starcraft ( wins, with a rating of 1520 on the ladder)."},
      {"RATS 1520 0 0 0 0 0 0 0  0", "a Starcraft bot."},
  });
}

TEST(DescribeStatstring, SpawnWordCarriesItsOwnBlanks) {
  expectAll({
      {"RATS 0 0 12 1 0 0 0 0 0", "Starcraft (spawn)  (12 wins)."},
      {"RATS 1520 0 12 1 0 0 0 0 0", "Starcraft (spawn)  (12 wins, with a rating of 1520 on the ladder)."},
      {"PXES 0 0 12 1 0 0 0 0 0 ", "a Starcraft: Brood War  (spawn) bot."},
      {"NB2W 0 0 12 01 0 0 0 0 0", "Warcraft II (spawn)  (12 wins)."},
      {"RTSJ 0 0 0 1", "a Japanese Starcraft  (spawn) bot."},
      {"RATS 0 0 12 2 0 0 0 0 0", "Starcraft (12 wins)."},
      {"RATS 0 0 12 1x 0 0 0 0 0", "Starcraft (12 wins)."},
      {"RATS 0 0 0", "a Starcraft bot."},
  });
}

TEST(DescribeStatstring, WarcraftThreeRaces) {
  expectAll({
      {"3RAW", "Warcraft III: Reign of Chaos."},
      {"3RAW 1R3W 7", "Warcraft III: Reign of Chaos (Level: 7, best race: Random)."},
      {"3RAW 3H3W 12 ", "Warcraft III: Reign of Chaos (Level: 12, best race: Humans)."},
      {"3RAW 1O3W 7 [CLAN]", "Warcraft III: Reign of Chaos (Level: 7, best race: Orcs)."},
      {"3RAW 2N3W 40", "Warcraft III: Reign of Chaos (Level: 40, best race: Night Elves)."},
      {"3RAW 5U3W 03", "Warcraft III: Reign of Chaos (Level: 03, best race: Undead)."},
      {"3RAW 1h3W 7", "Warcraft III: Reign of Chaos (Level: 7, best race: )."},
      {"3RAW 1D3W 7", "Warcraft III: Reign of Chaos (Level: 7, best race: )."},
      {"3RAW 1 7", "Warcraft III: Reign of Chaos (Level: 7, best race: )."},
      {"3RAW ", "Warcraft III: Reign of Chaos (Level: , best race: )."},
      {"3RAW 1O3W", "Warcraft III: Reign of Chaos (Level: , best race: Orcs)."},
      // The fields start right after the code, so what follows it unblanked is field 0.
      {"3RAWx 1H3W 9", "Warcraft III: Reign of Chaos (Level: 9, best race: Humans)."},
  });
}

TEST(DescribeStatstring, DiabloHeroesAndBots) {
  expectAll({
      {"LTRD 5 2 0 30 20 25 40 100 0",
       "Diablo (Level 5 warrior with 2 dots, 30 strength, 20 magic, 25 dexterity, 40 vitality, and 100 gold)."},
      {"LTRD 5 2 1 30 20 25 40 100 0",
       "Diablo (Level 5 rogue with 2 dots, 30 strength, 20 magic, 25 dexterity, 40 vitality, and 100 gold)."},
      {"LTRD 5 2 2 30 20 25 40 100 0",
       "Diablo (Level 5 sorceror with 2 dots, 30 strength, 20 magic, 25 dexterity, 40 vitality, and 100 gold)."},
      {"RHSD 1 0 00 10 11 12 13 0 0",
       "Diablo shareware (Level 1  with 0 dots, 10 strength, 11 magic, 12 dexterity, 13 vitality, and 0 gold)."},
      {"RHSD 1 0 3 10 11 12 13 0 0",
       "Diablo shareware (Level 1  with 0 dots, 10 strength, 11 magic, 12 dexterity, 13 vitality, and 0 gold)."},
      {"LTRD 5 2 2 30 20 25 40 100", "a Diablo bot."},
      {"RHSD", "a Diablo shareware bot."},
      {"RHSD 1 0 0 10 11 12 13 0 0 ", "a Diablo shareware bot."},
  });
}

TEST(DescribeStatstring, FixedTextsAndUnknownCodes) {
  expectAll({
      {"RHSS", "Starcraft Shareware."},
      {"RHSS 0 0 0 0 0 0 0 0 0", "Starcraft Shareware."},
      {"TAHC", "a Chat bot."},
      {"TAHC anything at all", "a Chat bot."},
      {"rats 1520 0 12 0 0 0 0 0 0", ""},
      {"Rats 0 0 12 0 0 0 0 0 0", ""},
      {"3raw 1O3W 7", ""},
      {"SEXP 0 0 12 0 0 0 0 0 0", ""},
      {"RAT", ""},
      {"", ""},
  });
}

TEST(DescribeStatstring, FieldTextHoldingAPlaceholderTakesTheNextValue) {
  expectAll({
      {"RATS 1520 0 a%sb 0 0 0 0 0 0", "Starcraft (a1520b wins, with a rating of %s on the ladder)."},
      {"3RAW 1O3W %S", "Warcraft III: Reign of Chaos (Level: %S, best race: Orcs)."},
      {"3RAW 1O3W %s", "Warcraft III: Reign of Chaos (Level: Orcs, best race: %s)."},
  });
}

TEST(DescribeStatstring, EveryTruncationStillDescribes) {
  QByteArray d2data(33, '\xFF');
  const QByteArray samples[] = {
      "RATS 1520 0 12 1 0 0 0 0 RATS",
      "PXES 0 9 340 0 0 0 0 0 0",
      "3RAW 1O3W 7 [CLAN]",
      "LTRD 5 2 2 30 20 25 40 100 0",
      "RHSS 0",
      "TAHC x",
      "VD2DAzure,Zed," + d2data,
      "PX2DAzure,Zed," + d2data,
  };
  for (const QByteArray& sample : samples) {
    for (qsizetype n = 4; n <= sample.size(); ++n) {
      EXPECT_FALSE(describe(sample.left(n)).isEmpty()) << sample.left(n).toStdString();
    }
  }
}

TEST(DescribeStatstring, AppendsToTheOutputGiven) {
  QByteArray out = "so far: ";
  DescribeStatstring("TAHC", out);
  DescribeStatstring("XXXX", out);
  EXPECT_EQ(out, "so far: a Chat bot.");
}

}  // namespace
