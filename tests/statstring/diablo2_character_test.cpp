// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/printers.h"
#include "statstring/describe_diablo2_character.h"
#include "statstring/describe_statstring.h"

#include <gtest/gtest.h>

using quorvane::DescribeDiablo2Character;

namespace {

enum Flag : quint8 { hardcore = 0x04, dead = 0x08, expansion = 0x20 };

constexpr quint8 amazon = 1, sorceress = 2, necromancer = 3, paladin = 4, barbarian = 5, druid = 6, assassin = 7;

// A realm character's statstring; the data bytes not read are filled with 0xFF
// and the title byte carries bits outside the difficulty count.
QByteArray character(const char* code, const QByteArray& realm, const QByteArray& name, quint8 cls, quint8 level,
                     quint8 flags, int completed) {
  QByteArray data(33, '\xFF');
  data[13] = static_cast<char>(cls);
  data[25] = static_cast<char>(level);
  data[26] = static_cast<char>(flags);
  data[27] = static_cast<char>(0xE7 | (completed << 3));
  return code + realm + ',' + name + ',' + data;
}

TEST(DescribeDiablo2Character, OpenCharacters) {
  EXPECT_EQ(DescribeDiablo2Character("VD2D"), "Diablo II (Open Character).");
  EXPECT_EQ(DescribeDiablo2Character("PX2D"), "Diablo II: Lord of Destruction (Open Character).");
  QByteArray out;
  quorvane::DescribeStatstring("PX2D", out);
  EXPECT_EQ(out, "Diablo II: Lord of Destruction (Open Character).");
}

TEST(DescribeDiablo2Character, TitleByProductSexModeAndDifficulties) {
  struct Row {
    const char* code;
    quint8 cls;
    quint8 flags;
    const char* titles[4];  // by difficulties completed, 0 to 3
  };
  const Row rows[] = {
      {"PX2D", paladin, expansion, {"", "Slayer ", "Champion ", "Patriarch "}},
      {"PX2D", assassin, expansion, {"", "Slayer ", "Champion ", "Matriarch "}},
      {"PX2D", amazon, expansion, {"", "Slayer ", "Champion ", "Matriarch "}},
      {"PX2D", sorceress, expansion | dead, {"", "Slayer ", "Champion ", "Matriarch "}},
      {"PX2D", druid, expansion | hardcore, {"", "Destroyer ", "Conquerer ", "Guardian "}},
      {"PX2D", sorceress, expansion | hardcore, {"", "Destroyer ", "Conquerer ", "Guardian "}},
      {"PX2D", barbarian, 0, {"", "Sir ", "Lord ", "Baron "}},
      {"PX2D", necromancer, hardcore, {"", "Count ", "Duke ", "King "}},
      {"PX2D", amazon, 0, {"", "Dame ", "Lady ", "Baroness "}},
      {"PX2D", assassin, hardcore | dead, {"", "Countess ", "Duchess ", "Queen "}},
      {"VD2D", paladin, expansion, {"", "Sir ", "Lord ", "Baron "}},
      {"VD2D", sorceress, expansion | hardcore, {"", "Countess ", "Duchess ", "Queen "}},
      {"VD2D", barbarian, hardcore, {"", "Count ", "Duke ", "King "}},
      {"VD2D", amazon, 0, {"", "Dame ", "Lady ", "Baroness "}},
      {"PX2D", 0, expansion, {"", "Slayer ", "Champion ", "Patriarch "}},
      {"PX2D", 9, 0, {"", "Sir ", "Lord ", "Baron "}},
      {"VD2D", 255, hardcore, {"", "Count ", "Duke ", "King "}},
  };
  for (const Row& r : rows) {
    const QByteArray opening = QByteArray(r.code) == "VD2D" ? "Diablo II (" : "Diablo II: Lord of Destruction (";
    for (int completed = 0; completed <= 3; ++completed) {
      const QByteArray text =
          DescribeDiablo2Character(character(r.code, "Azure", "Zed", r.cls, 30, r.flags, completed));
      EXPECT_TRUE(text.startsWith(opening + r.titles[completed] + "Zed, a "))
          << text.toStdString() << " (class " << int(r.cls) << ", flags " << int(r.flags) << ", " << completed << ")";
    }
  }
}

TEST(DescribeDiablo2Character, WholeSentences) {
  struct Case {
    QByteArray statstring;
    QByteArray expected;
  };
  const Case cases[] = {
      {character("PX2D", "Azure", "Zed", paladin, 50, expansion | hardcore, 3),
       "Diablo II: Lord of Destruction (Guardian Zed, a hardcore level 50 paladin on realm Azure)."},
      {character("PX2D", "Azure", "Zed", paladin, 50, expansion | hardcore | dead, 0),
       "Diablo II: Lord of Destruction (Zed, a dead hardcore level 50 paladin on realm Azure)."},
      {character("VD2D", "USEast", "Ria", amazon, 99, dead, 2),
       "Diablo II (Lady Ria, a level 99 amazon on realm USEast)."},
      {character("VD2D", "Europe", "Nox", necromancer, 0, 0, 0),
       "Diablo II (Nox, a level 0 necromancer on realm Europe)."},
      {character("PX2D", "Asia", "Bo", barbarian, 255, expansion, 1),
       "Diablo II: Lord of Destruction (Slayer Bo, a level 255 barbarian on realm Asia)."},
      {character("PX2D", "R", "S", sorceress, 7, 0, 0),
       "Diablo II: Lord of Destruction (S, a level 7 sorceress on realm R)."},
      {character("PX2D", "R", "D", druid, 7, 0, 0), "Diablo II: Lord of Destruction (D, a level 7 druid on realm R)."},
      {character("PX2D", "R", "A", assassin, 7, 0, 0),
       "Diablo II: Lord of Destruction (A, a level 7 assassin on realm R)."},
      {character("PX2D", "R", "U", 0, 7, 0, 0),
       "Diablo II: Lord of Destruction (U, a level 7 unknown class on realm R)."},
      {character("PX2D", "R", "U", 8, 7, 0, 0),
       "Diablo II: Lord of Destruction (U, a level 7 unknown class on realm R)."},
      {character("PX2D", "R", "U", 200, 7, 0, 0),
       "Diablo II: Lord of Destruction (U, a level 7 unknown class on realm R)."},
      {character("PX2D", "", "", paladin, 1, 0, 0), "Diablo II: Lord of Destruction (, a level 1 paladin on realm )."},
      {character("PX2D", "R", "a%sb", paladin, 1, 0, 0),
       "Diablo II: Lord of Destruction (a%sb, a level 1 paladin on realm R)."},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeDiablo2Character(c.statstring), c.expected);
}

TEST(DescribeDiablo2Character, MalformedStatstringsStillDescribe) {
  QByteArray fourteen(14, '\x01');
  fourteen[13] = static_cast<char>(sorceress);
  struct Case {
    QByteArray statstring;
    QByteArray expected;
  };
  const Case cases[] = {
      {"PX2DAzure", "Diablo II: Lord of Destruction (, a level 0 unknown class on realm Azure)."},
      {"VD2DAzure,Zed", "Diablo II (Zed, a level 0 unknown class on realm Azure)."},
      {"VD2DAzure,Zed,", "Diablo II (Zed, a level 0 unknown class on realm Azure)."},
      {"PX2D,", "Diablo II: Lord of Destruction (, a level 0 unknown class on realm )."},
      {"PX2D,,", "Diablo II: Lord of Destruction (, a level 0 unknown class on realm )."},
      {"PX2DAzure,Zed," + fourteen, "Diablo II: Lord of Destruction (Zed, a level 0 sorceress on realm Azure)."},
      {"PX2DAzure,Zed,x,y", "Diablo II: Lord of Destruction (Zed, a level 0 unknown class on realm Azure)."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DescribeDiablo2Character(c.statstring), c.expected) << c.statstring.toStdString();
}

}  // namespace
