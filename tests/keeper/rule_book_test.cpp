// SPDX-License-Identifier: GPL-3.0-or-later
// The rules as the keeper compiles them: many phrases against a line, the
// level a statstring (or its description) gives, and which rule keeps a user out.

#include "keeper/rules/phrase_set.h"
#include "keeper/rules/rule_book.h"
#include "keeper/rules/user_facts.h"

#include "kit/printers.h"
#include "reference_glob.h"

#include <gtest/gtest.h>

#include <random>

using namespace keeper;

namespace {

// Phrases match anywhere in a line; the lowest index wins when several do.
TEST(PhraseSet, FindsTheFirstPhraseAnywhereInALine) {
  const PhraseSet set({"free gold", "b?t", "*", "x", "gold*now"});
  EXPECT_EQ(set.Find("get FREE GOLD here"), 0);
  EXPECT_EQ(set.Find("a bot"), 1);
  EXPECT_EQ(set.Find(""), 2) << "a bare star matches even an empty line";
  const PhraseSet some({"free gold", "b?t", "x", "gold*now", "?"});
  EXPECT_EQ(some.Find("free gol"), 4);
  EXPECT_EQ(some.Find(""), -1);
  EXPECT_EQ(some.Find("gold, but not now"), 1) << "\"but\" comes before gold*now";
  EXPECT_EQ(some.Find("gold now"), 3);
  EXPECT_EQ(PhraseSet({"ab", "cd"}).Find("xxcdxxab"), 0);
  EXPECT_EQ(PhraseSet({"ab", "cd"}).Find("xxcxdx"), -1);
  EXPECT_EQ(PhraseSet().Find("anything"), -1);
}

// Random phrases and lines over a small alphabet, so that runs collide in
// the index and phrases share buckets, against the textbook matcher.
TEST(PhraseSet, AgreesWithTheReferenceOnRandomPhrases) {
  std::mt19937 random(7);
  const char alphabet[] = "abAB?*c ";
  const auto text = [&](int most, bool wild) {
    QByteArray t;
    const int length = int(random() % unsigned(most + 1));
    for (int i = 0; i < length; ++i) t += alphabet[random() % (wild ? 8 : 3)];
    return t;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<QByteArray> phrases;
    const int count = 1 + int(random() % 40);
    for (int i = 0; i < count; ++i) phrases.push_back(text(6, true));
    const PhraseSet set(phrases);
    for (int line = 0; line < 20; ++line) {
      QByteArray said = text(20, false);
      for (char& c : said) c = "abAc "[random() % 5];
      qsizetype expected = -1;
      for (qsizetype i = 0; i < qsizetype(phrases.size()); ++i) {
        if (ReferenceGlobMatch('*' + phrases[size_t(i)] + '*', said)) {
          expected = i;
          break;
        }
      }
      ASSERT_EQ(set.Find(said), expected) << said.constData();
    }
  }
}

struct LevelCase {
  const char* label;
  QByteArray text;
  int level;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.label; }

class Levels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(Levels, ReadFromTheStatstringOrItsDescription) { EXPECT_EQ(StatstringLevel(GetParam().text), GetParam().level); }

QByteArray Diablo2(char level, const QByteArray& code = "PX2D") {
  QByteArray data(33, '\x80');
  data[25] = level;
  return code + "Realm,Name," + data;
}

INSTANTIATE_TEST_SUITE_P(
    Keeper, Levels,
    ::testing::Values(LevelCase{"Warcraft3", "3RAW 1R3W 12 Clan", 12}, LevelCase{"FrozenThrone", "PX3W 2H3W 7", 7},
                      LevelCase{"Warcraft3NoLevel", "3RAW 1R3W", -1}, LevelCase{"Warcraft3Garbled", "3RAW 1R3W x1", -1},
                      LevelCase{"Warcraft3Bare", "3RAW", -1}, LevelCase{"Diablo2", Diablo2(45), 45},
                      LevelCase{"Diablo2Classic", Diablo2(3, "VD2D"), 3}, LevelCase{"OpenCharacter", "PX2D", -1},
                      LevelCase{"Diablo2Truncated", "PX2DRealm,Name,\x80\x80", -1},
                      LevelCase{"OtherProduct", "RATS 0 0 5 0 0 0 0 0 RATS", -1}, LevelCase{"Empty", "", -1},
                      LevelCase{"DescribedWarcraft3", "Warcraft III: Reign of Chaos (Level: 9, best race: Orcs).", 9},
                      LevelCase{"DescribedDiablo2",
                                "Diablo II: Lord of Destruction (Sir Name, a level 31 paladin on realm Realm).", 31},
                      LevelCase{"DescribedHardcore",
                                "Diablo II (Count Name, a dead hardcore level 70 necromancer on realm R).", 70},
                      LevelCase{"DescribedOpen", "Diablo II (Open Character).", -1}),
    [](const auto& info) { return std::string(info.param.label); });

Rule MakeRule(qint64 id, Rule::Kind kind, QByteArray text, qint64 limit = 0, qint64 window = 0) {
  Rule rule;
  rule.Id = id;
  rule.What = kind;
  rule.Text = std::move(text);
  rule.Limit = limit;
  rule.Window = window;
  return rule;
}

// Which on-sight rule keeps a user out, if any.
TEST(RuleBook, KeepsOutByProductLevelAndPing) {
  using K = Rule::Kind;
  const RuleBook book({MakeRule(1, K::Product, "w2bn"), MakeRule(2, K::Level, "WAR3", 10),
                       MakeRule(3, K::Level, "D2", 20), MakeRule(4, K::Ping, "noudp", 500)});
  const auto keeps = [&](UserFacts user) {
    const Rule* rule = book.KeepsOut(user);
    return rule ? rule->Id : 0;
  };
  EXPECT_EQ(keeps({"W2BN", "NB2W 0 0 0", 10, 0}), 1);
  EXPECT_EQ(keeps({"WAR3", "3RAW 1R3W 9", 10, 0}), 2);
  EXPECT_EQ(keeps({"W3XP", "PX3W 1R3W 9", 10, 0}), 2);
  EXPECT_EQ(keeps({"WAR3", "3RAW 1R3W 10", 10, 0}), 0);
  EXPECT_EQ(keeps({"WAR3", "", 10, 0}), 0) << "no level known: left alone";
  EXPECT_EQ(keeps({"D2XP", Diablo2(19), 10, 0}), 3);
  EXPECT_EQ(keeps({"D2DV", Diablo2(20, "VD2D"), 10, 0}), 0);
  EXPECT_EQ(keeps({"D2DV", "VD2D", 10, 0}), 0) << "an open character has no level";
  EXPECT_EQ(keeps({"STAR", "RATS 0 0 0", 501, 0}), 4);
  EXPECT_EQ(keeps({"STAR", "RATS 0 0 0", 500, 0}), 0);
  EXPECT_EQ(keeps({"STAR", "RATS 0 0 0", -1, 0}), 4) << "no ping, and noudp is asked for";
  EXPECT_EQ(keeps({"STAR", "RATS 0 0 0", 20, UserFacts::kNoUdpFlag}), 4);
  EXPECT_EQ(keeps({"", "", 0, 0}), 0);

  const RuleBook plain({MakeRule(5, K::Ping, {}, 300)});
  EXPECT_EQ(plain.KeepsOut({"STAR", {}, -1, UserFacts::kNoUdpFlag}), nullptr) << "noudp not asked for";
  EXPECT_EQ(plain.KeepsOut({"STAR", {}, 301, 0})->Id, 5);
}

// A database edited by hand may hold two rules of a kind that takes one: the newest counts.
TEST(RuleBook, TheNewestOfDuplicateSingleRulesCounts) {
  using K = Rule::Kind;
  const RuleBook book({MakeRule(9, K::Idle, {}, 30), MakeRule(4, K::Idle, {}, 5), MakeRule(3, K::Flood, "talk", 5, 10),
                       MakeRule(6, K::Flood, "join", 0, 10), MakeRule(2, K::Phrase, "")});
  EXPECT_EQ(book.Idle()->Id, 9);
  EXPECT_EQ(book.FloodTalk()->Id, 3);
  EXPECT_EQ(book.FloodJoin(), nullptr) << "a limit of 0 makes no rule";
  EXPECT_EQ(book.PhraseIn("anything"), nullptr) << "an empty phrase makes no rule";
}

}  // namespace
