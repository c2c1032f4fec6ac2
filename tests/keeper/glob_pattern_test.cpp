// SPDX-License-Identifier: GPL-3.0-or-later
// The pattern matchers (one pattern against many names, and many patterns
// against one name) against the textbook definition of name patterns.

#include "keeper/glob_pattern.h"
#include "keeper/glob_scanner.h"
#include "keeper/name_positions.h"
#include "keeper/name_rules.h"

#include "kit/printers.h"
#include "reference_glob.h"

#include <gtest/gtest.h>

#include <random>

using namespace keeper;

namespace {

// A labelled row: the label becomes the parameterized test's name, so it must stay a valid test
// name and differ from every other row's.
struct GlobCase {
  const char* label;
  QByteArray pattern;
  QByteArray name;
  bool matches;
};

class GlobCases : public ::testing::TestWithParam<GlobCase> {};

// Each row is first checked against the reference matcher, so a wrong row is reported as such
// instead of being put down to the matchers; then the one-off matcher and the scanner must both
// give the row's answer.
TEST_P(GlobCases, MatchAsTheReferenceDoes) {
  const GlobCase& c = GetParam();
  ASSERT_EQ(ReferenceGlobMatch(c.pattern, c.name), c.matches) << "the row itself is wrong";
  EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches);
  EXPECT_EQ(GlobScanner(c.pattern).Matches(c.name), c.matches) << "scanned";
}

// Repeats a piece, as Times(3, "ab") gives "ababab". In "found_at_the_end" the name is 194 + 1 +
// 31 = 226 bytes, its b followed by exactly the 31 a's the pattern needs after it, while
// "near_miss_at_the_end" leaves only 30.
QByteArray Times(int count, const char* piece) { return QByteArray(piece).repeated(count); }

// Pieces that end where the next one must start, heads and tails that would
// overlap on a short name, star runs, bytes above 0x7F (their own, never
// folded), wildcards standing in a name, and pieces across the 64-position
// words of the name's table.
INSTANTIATE_TEST_SUITE_P(
    Keeper, GlobCases,
    ::testing::Values(
        GlobCase{"empty_pattern_empty_name", "", "", true}, GlobCase{"empty_pattern_a_name", "", "a", false},
        GlobCase{"star_runs_match_nothing", "a***b", "ab", true},
        GlobCase{"star_question_needs_a_byte", "*?*", "", false},
        GlobCase{"questions_around_a_star", "?*?", "a", false},
        GlobCase{"questions_around_a_star_two", "?*?", "ab", true},
        GlobCase{"head_and_tail_may_not_overlap", "aa*aa", "aaa", false},
        GlobCase{"head_and_tail_meet", "aa*aa", "aaaa", true}, GlobCase{"pieces_in_order", "*ab*ab*", "abab", true},
        GlobCase{"pieces_may_not_share", "*ab*ab*", "aba", false},
        GlobCase{"piece_after_a_false_start", "*aab*", "aaab", true},
        GlobCase{"piece_with_question_after_a_false_start", "*a?c*", "abbabc", true},
        GlobCase{"middle_piece_leaves_room_for_tail", "*ab*b", "abb", true},
        GlobCase{"middle_piece_eats_the_tail", "*ab*b", "ab", false},
        GlobCase{"later_piece_only_after_earlier", "*b*a*", "ab", false},
        GlobCase{"letter_case_of_both", "*BoT", "SPAMbot", true},
        GlobCase{"high_bytes_never_fold", "\xe4*", "\xc4x", false},
        GlobCase{"high_bytes_match_themselves", "*\xe4?", "x\xe4\xff", true},
        GlobCase{"wildcards_in_a_name_are_bytes", "a?c*", "a*c?", true},
        GlobCase{"a_star_in_a_name_is_no_wildcard", "a*c", "a*b", false},
        GlobCase{"piece_across_a_word", "*" + Times(10, "a") + "b*", Times(60, "a") + "b" + Times(100, "a"), true},
        GlobCase{"piece_ends_on_the_last_word", "*a?b", Times(254, "a") + "xb", true},
        GlobCase{"longest_piece_in_a_long_name", "*" + Times(62, "a") + "*", Times(256, "a"), true},
        GlobCase{"near_miss_in_every_word", "*" + Times(31, "a") + "b" + Times(31, "a") + "*", Times(256, "a"), false},
        GlobCase{"near_miss_at_the_end", "*" + Times(31, "a") + "b" + Times(31, "a") + "*",
                 Times(225, "a") + "b" + Times(30, "a"), false},
        GlobCase{"found_at_the_end", "*" + Times(31, "a") + "b" + Times(31, "a") + "*",
                 Times(194, "a") + "b" + Times(31, "a"), true},
        GlobCase{"alternating_questions", "*" + Times(31, "a?") + "*", Times(128, "ab"), true},
        GlobCase{"many_stars", Times(32, "*a"), Times(31, "a"), false},
        GlobCase{"many_stars_enough", Times(32, "*a"), Times(32, "ba"), true},
        GlobCase{"piece_longer_than_a_word", "*" + Times(100, "a") + "*", Times(99, "a") + "b" + Times(200, "a"), true},
        GlobCase{"piece_longer_than_a_word_missing", "*" + Times(100, "a") + "*", Times(99, "a") + "b" + Times(99, "a"),
                 false},
        GlobCase{"long_piece_in_a_name_of_four_words", "*" + Times(70, "a") + "?*",
                 Times(69, "a") + "b" + Times(130, "a"), true},
        GlobCase{"pieces_in_a_name_longer_than_the_server_gives", "*ab*" + Times(20, "?") + "b*a",
                 Times(300, "a") + "ab" + Times(250, "x") + "b" + Times(100, "y") + "a", true},
        GlobCase{"pieces_in_a_name_longer_than_the_server_gives_missing", "*ab*" + Times(20, "?") + "b*a",
                 Times(300, "a") + "ab" + Times(15, "x") + "b" + Times(100, "y") + "a", false},
        GlobCase{"wildcard_piece_needs_its_room", "*a*??*b*", Times(200, "b") + "axb", false},
        GlobCase{"wildcard_piece_gets_its_room", "*a*??*b*", Times(200, "b") + "axxb", true},
        GlobCase{"only_questions", Times(64, "?"), Times(64, "\x01"), true},
        GlobCase{"only_questions_one_short", Times(64, "?"), Times(63, "\x01"), false}),
    [](const ::testing::TestParamInfo<GlobCase>& info) { return std::string(info.param.label); });

// Random patterns against names made from them, half of them then spoiled by
// one byte, so near misses are common; lengths run across several words.
TEST(GlobPattern, AgreesWithTheReferenceOnRandomPatternsAndNames) {
  // A fixed seed, so a failing round comes back the same on every run.
  std::mt19937 random(11);
  // Patterns use both cases of a and 0xE4; names add 0xC4, which differs from 0xE4 by the same bit
  // as ASCII case and must not match it, and * and ?, which in a name are plain bytes.
  const QByteArray patternBytes = "aAb?*\xe4";
  const QByteArray nameBytes = "aAbB*?\xe4\xc4";
  const auto pick = [&](const QByteArray& from) { return from[qsizetype(random() % from.size())]; };
  // One position table is kept over all rounds, so Assign must leave nothing of an earlier, longer
  // name behind.
  NamePositions reused;
  for (int round = 0; round < 20000; ++round) {
    // Every fourth round allows patterns up to 64 bytes, the others up to 10.
    const int longest = round % 4 == 0 ? 64 : 10;
    QByteArray pattern;
    const int patternLength = int(random() % (longest + 1));
    for (int i = 0; i < patternLength; ++i) pattern += pick(patternBytes);
    QByteArray name;
    // The name is built to match: a literal byte is copied, a ? takes any name byte, a * takes a
    // run of 0 to 3 bytes, or 0 to 119 every eighth round so names cross several 64-position
    // words; "a*?" might give "a" + "bB" + "A" = "abBA".
    for (char c : pattern) {
      if (c == '*') {
        const int run = int(random() % (round % 8 == 0 ? 120 : 4));
        for (int i = 0; i < run; ++i) name += pick(nameBytes);
      } else {
        name += c == '?' ? pick(nameBytes) : c;
      }
    }
    // Half the names get one byte replaced and one in eight are then cut to a random prefix,
    // possibly empty; a spoiled name may still match, so the answer is never assumed.
    if (random() % 2 && !name.isEmpty()) name[qsizetype(random() % name.size())] = pick(nameBytes);
    if (random() % 8 == 0) name = name.left(qsizetype(random() % (name.size() + 1)));

    // The reference decides; the one-off matcher, a compiled pattern against the reused table and
    // the scanner must each give its answer, and the first disagreement stops the test with the
    // pattern and name printed.
    const bool expected = ReferenceGlobMatch(pattern, name);
    ASSERT_EQ(MatchesPattern(pattern, name), expected)
        << ::testing::PrintToString(pattern) << " / " << ::testing::PrintToString(name);
    // The same answer from a table that held other names before.
    reused.Assign(name);
    ASSERT_EQ(GlobPattern(pattern).Matches(reused), expected)
        << ::testing::PrintToString(pattern) << " / " << ::testing::PrintToString(name) << " (reused table)";
    ASSERT_EQ(GlobScanner(pattern).Matches(name), expected)
        << ::testing::PrintToString(pattern) << " / " << ::testing::PrintToString(name) << " (scanned)";
  }
}

}  // namespace
