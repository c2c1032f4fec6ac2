// SPDX-License-Identifier: GPL-3.0-or-later
// Names, patterns and the access list's index.

#include "keeper/access_list.h"
#include "keeper/name_rules.h"

#include "kit/printers.h"
#include "reference_glob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

using namespace keeper;

namespace {

TEST(NameRules, PatternsMatchAsTheServiceComparesNames) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const std::string manyA(200, 'a');
  const Case cases[] = {
      {"bob", "BOB", true},
      {"b?b", "bob", true},
      {"b?b", "bb", false},
      {"*", "", true},
      {"*", "anyone", true},
      {"?", "", false},
      {"spam*", "Spam", true},
      {"spam*", "spa", false},
      {"*bot", "SpamBot", true},
      {"*bot", "bots", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXcYYb", false},
      {"*@azeroth", "x@Azeroth", true},
      {"bob", "bob@Azeroth", false},
      {"ÄBC", "äbc", false},
      {"[x]*", "[X]y", true},
      {"*a*a*a*a*a*b", manyA.c_str(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

TEST(NameRules, OnlyTheAccountOfADiabloCharacterCounts) {
  EXPECT_EQ(AccountOf("Alice*Mallory"), "Mallory");
  EXPECT_EQ(AccountOf("*Mallory"), "Mallory");
  EXPECT_EQ(AccountOf("Mallory@Azeroth"), "Mallory@Azeroth");
  EXPECT_EQ(CommandTarget("Alice*Mallory"), "*Mallory");
  EXPECT_EQ(CommandTarget("Mallory"), "Mallory");
}

TEST(AccessList, OwnEntryOutweighsPatternsWhichCombine) {
  AccessList list;
  list.Assign({{"Regular", 40, false, false, {}, {}, 0},
               {"reg*", 0, false, true, "pattern", {}, 0},
               {"re*", 30, false, false, {}, {}, 0},
               {"*ok", 0, true, false, {}, {}, 0},
               {"REGULAR", 45, false, false, {}, {}, 0}});  // the same name again replaces
  EXPECT_EQ(list.Size(), 4);
  const Standing own = list.StandingOf("regular");
  EXPECT_EQ(own.Rank, 45);
  EXPECT_FALSE(own.Shitlist);

  const Standing combined = list.StandingOf("RegOk");
  EXPECT_EQ(combined.Rank, 30);
  EXPECT_TRUE(combined.Shitlist);
  EXPECT_TRUE(combined.Safelist);
  EXPECT_FALSE(combined.Unwanted());
  ASSERT_TRUE(combined.ShitlistedBy);
  EXPECT_EQ(combined.ShitlistedBy->Reason, "pattern");
  EXPECT_TRUE(list.StandingOf("Regis").Unwanted());

  EXPECT_TRUE(list.Remove("RE*"));
  EXPECT_EQ(list.StandingOf("Regis").Rank, 0);
  EXPECT_FALSE(list.Remove("re*"));
  EXPECT_EQ(list.Find("regular")->Name, "REGULAR");
}

// The index must give exactly what trying every entry gives, whatever the
// patterns look like and however the list was changed.
TEST(AccessList, IndexAgreesWithTryingEveryEntry) {
  std::mt19937 random(7);
  const QByteArray alphabet = "abAB?*@x";
  const auto word = [&](int maxLength) {
    QByteArray w;
    const int length = 1 + int(random() % maxLength);
    for (int i = 0; i < length; ++i) w += alphabet[random() % alphabet.size()];
    return w;
  };
  std::vector<Entry> entries;
  for (int i = 0; i < 400; ++i) {
    entries.push_back(
        {word(6), int(random() % 101), random() % 5 == 0, random() % 3 == 0, "r", {}, 0, int(random() % 102)});
  }
  AccessList list;
  list.Assign(entries);
  for (int i = 0; i < 100; ++i) list.Remove(entries[random() % entries.size()].Name);
  for (int i = 0; i < 50; ++i) list.Put({word(5), int(random() % 101), false, true, "p", {}, 0});

  for (int i = 0; i < 3000; ++i) {
    // Some names longer than any the server gives, to reach across the words
    // of the matcher's position table.
    QByteArray name = word(i % 10 == 0 ? 300 : 7);
    name.replace('?', 'b').replace('*', 'a');
    Standing expected;
    const Entry* own = nullptr;
    for (const Entry& e : list.Entries()) {
      if (!IsPattern(e.Name) && SameName(e.Name, name)) own = &e;
    }
    // The rank is the highest of the own entry and every pattern; a shitlist
    // entry counts only below its author's rank; flags come from the own entry, if any.
    std::vector<const Entry*> patterns;
    for (const Entry& e : list.Entries()) {
      if (IsPattern(e.Name) && ReferenceGlobMatch(e.Name, name)) patterns.push_back(&e);
    }
    expected.Rank = own ? own->Rank : 0;
    for (const Entry* e : patterns) expected.Rank = std::max(expected.Rank, e->Rank);
    if (own) {
      expected.Safelist = own->Safelist;
      expected.Shitlist = own->Shitlist && own->AuthorRank > expected.Rank;
    } else {
      for (const Entry* e : patterns) {
        expected.Safelist |= e->Safelist;
        expected.Shitlist |= e->Shitlist && e->AuthorRank > expected.Rank;
      }
    }
    const Standing got = list.StandingOf(name);
    EXPECT_EQ(got.Rank, expected.Rank) << name.constData();
    EXPECT_EQ(got.Safelist, expected.Safelist) << name.constData();
    EXPECT_EQ(got.Shitlist, expected.Shitlist) << name.constData();
    EXPECT_EQ(got.ShitlistedBy != nullptr, got.Shitlist) << name.constData();
  }
}

// find: a name gives its own entry and the patterns that match it, a pattern
// gives every entry whose text it matches (patterns included), in list order.
TEST(AccessList, FindGivesWhatTryingEveryEntryGives) {
  std::mt19937 random(5);
  const QByteArray alphabet = "aAb?*";
  const auto word = [&](int maxLength) {
    QByteArray w;
    const int length = 1 + int(random() % maxLength);
    for (int i = 0; i < length; ++i) w += alphabet[random() % alphabet.size()];
    return w;
  };
  std::vector<Entry> entries;
  for (int i = 0; i < 300; ++i) entries.push_back({word(i % 5 == 0 ? 64 : 6), 1, false, false, {}, {}, 0});
  AccessList list;
  list.Assign(entries);
  for (int i = 0; i < 1000; ++i) {
    const QByteArray what = word(i % 5 == 0 ? 64 : 6);
    std::vector<const Entry*> expected;
    for (const Entry& e : list.Entries()) {
      const bool found = IsPattern(what)     ? ReferenceGlobMatch(what, e.Name)
                         : IsPattern(e.Name) ? ReferenceGlobMatch(e.Name, what)
                                             : SameName(e.Name, what);
      if (found) expected.push_back(&e);
    }
    EXPECT_EQ(list.Matching(what), expected) << what.constData();
  }
}

// 20,000 patterns of the longest kind, every one a near miss for a name of
// 256 bytes at every place in it. Trying each pattern from every place in the
// name, as a backtracking matcher does, took a second a join in a release
// build; the bound here is wide enough for a debug build with sanitizers on a
// busy machine, and far below what that matcher takes there.
TEST(AccessList, AJoinStaysQuickAgainstPatternsMadeToNearlyMatch) {
  std::vector<Entry> entries;
  for (int i = 0; i < 20000; ++i) {
    QByteArray pattern = "*" + QByteArray(46, 'a');
    for (int bit = 0; bit < 15; ++bit) pattern += (i >> bit) & 1 ? '?' : 'a';
    entries.push_back({pattern + "b*", 0, false, true, "near", {}, 0});
  }
  AccessList list;
  list.Assign(std::move(entries));
  const QByteArray name(256, 'a');
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(list.StandingOf(name).Shitlist);
  EXPECT_TRUE(list.Matching(name).empty());
  EXPECT_TRUE(list.Matching(QByteArray("*a").repeated(31) + "c*").empty());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

}  // namespace
