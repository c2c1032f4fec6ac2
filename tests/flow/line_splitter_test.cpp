// SPDX-License-Identifier: GPL-3.0-or-later
#include "flow/line_splitter.h"
#include "flow/send_rule.h"
#include "kit/printers.h"

#include <QUtf8StringView>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Multi-byte characters let the tables check that a cut never falls inside a UTF-8 sequence. A
// piece ends before the lead byte of the character that would not fit.
const QByteArray Euro("\xE2\x82\xAC");      // 3 bytes
const QByteArray Grin("\xF0\x9F\x98\x80");  // 4 bytes
const QByteArray EAcute("\xC3\xA9");        // 2 bytes

// Each row gives the line, the byte limit and the expected pieces. For example, ten euro signs are
// 30 bytes; with a limit of 10, three fit (9 bytes) and a fourth would make 12, so the pieces are
// 9, 9, 9 and 3 bytes. A space at index 0 is not used as a cut, because cutting there would leave
// an empty first piece.
TEST(SplitLine, Table) {
  const struct {
    const char* name;
    QByteArray line;
    qsizetype max;
    QByteArrayList pieces;
  } rows[] = {
      {"fits whole", "hello world", 20, {"hello world"}},
      {"exactly the limit", "abcdefghij", 10, {"abcdefghij"}},
      {"after the last word that fits", "aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
      {"a space right at the limit", "aaaa bbb", 4, {"aaaa", "bbb"}},
      {"the spaces at a cut are dropped", "aaa    bbb", 5, {"aaa", "bbb"}},
      {"trailing spaces of a cut line are dropped", "aaa bbb   ", 7, {"aaa bbb"}},
      {"no space: at the limit", QByteArray(25, 'a'), 10, {QByteArray(10, 'a'), QByteArray(10, 'a'), "aaaaa"}},
      {"a leading space is no place to cut", " aaaaaaaaaaa", 5, {" aaaa", "aaaaa", "aa"}},
      {"spaces only", QByteArray(12, ' '), 5, {QByteArray(5, ' '), QByteArray(5, ' '), "  "}},
      {"three-byte characters", Euro.repeated(10), 10, {Euro.repeated(3), Euro.repeated(3), Euro.repeated(3), Euro}},
      {"four-byte characters", Grin.repeated(5), 6, {Grin, Grin, Grin, Grin, Grin}},
      {"a character cut before its lead byte", "a" + EAcute.repeated(3), 4, {"a" + EAcute, EAcute.repeated(2)}},
      {"bytes that are not UTF-8 at the limit",
       QByteArray(12, '\x80'),
       5,
       {QByteArray(5, '\x80'), QByteArray(5, '\x80'), QByteArray(2, '\x80')}},
      {"an empty line gives no piece", "", 5, {}},
  };
  // The row name goes to the failure message, so a failing row can be found in the table.
  for (const auto& row : rows) EXPECT_EQ(splitLine(row.line, row.max), row.pieces) << row.name;
}

// Dropping every space makes the joined pieces comparable to the line, whichever spaces were lost
// at the cuts.
QByteArray withoutSpaces(QByteArray text) { return text.replace(' ', QByteArray()); }

// Pieces are never empty nor over the limit, stay valid UTF-8, and hold every
// byte of the line but the spaces where it was cut, in order.
TEST(SplitLine, PiecesKeepEverythingButTheCuts) {
  // The parts mix ASCII, single and repeated spaces, and 2-, 3- and 4-byte characters, so cuts
  // meet every kind of byte.
  const QByteArrayList parts = {"a", "bb", " ", "   ", EAcute, Euro, Grin, "word"};
  for (int seed = 1; seed <= 400; ++seed) {
    QByteArray line;
    // The line is built from a fixed formula, so each seed always gives the same line. Seed 1
    // takes 37 parts, and the first index is (7 + 0 + 0) % 8 = 7, which is "word".
    for (int i = 0, n = (seed * 37) % 120; i < n; ++i) line += parts[(seed * 7 + i * i * 13 + i) % parts.size()];
    // The limit runs from 4 to 43 bytes. Even the smallest limit holds a whole 4-byte character,
    // so a cut point always exists.
    const qsizetype max = 4 + seed % 40;
    const QByteArrayList pieces = splitLine(line, max);
    for (const QByteArray& piece : pieces) {
      ASSERT_FALSE(piece.isEmpty()) << seed;
      ASSERT_LE(piece.size(), max) << seed;
      ASSERT_TRUE(QUtf8StringView(piece).isValidUtf8()) << seed;
    }
    EXPECT_EQ(withoutSpaces(pieces.join()), withoutSpaces(line)) << seed;
  }
}

// splitForChat cuts at 160 bytes. Whispers and emotes repeat their prefix in each piece, and other
// commands are left whole.
TEST(SplitForChat, Table) {
  // This is 150 'a', a space and 100 'b', 251 bytes in all; the space at byte 150 is the last one
  // within 160. In the other rows, 80 two-byte characters fill 160 bytes exactly, and 53 euro
  // signs make 159 bytes where 54 would make 162.
  const QByteArray words = QByteArray(150, 'a') + " " + QByteArray(100, 'b');
  const QByteArray emoteText(200, 'a');
  const QByteArray ban = "/ban bob " + QByteArray(250, 'r');
  const QByteArray noMessage = "/w " + QByteArray(300, 'n');
  const struct {
    const char* name;
    QByteArray line;
    QByteArrayList pieces;
  } rows[] = {
      {"a short line is unchanged", "hi there", {"hi there"}},
      {"160 bytes are unchanged", QByteArray(160, 'a'), {QByteArray(160, 'a')}},
      {"a 200-byte line splits at 160", QByteArray(200, 'a'), {QByteArray(160, 'a'), QByteArray(40, 'a')}},
      {"words split at the last space within 160", words, {QByteArray(150, 'a'), QByteArray(100, 'b')}},
      {"two-byte characters", EAcute.repeated(100), {EAcute.repeated(80), EAcute.repeated(20)}},
      {"three-byte characters at a character boundary", Euro.repeated(70), {Euro.repeated(53), Euro.repeated(17)}},
      {"a whisper keeps its command and name in every piece",
       "/w bob " + words,
       {"/w bob " + QByteArray(150, 'a'), "/w bob " + QByteArray(100, 'b')}},
      // An emote costs its command and its text: 80 + 76 bytes are the most for 4 units.
      {"an emote is cut so that each piece stays within 4 units",
       "/me " + emoteText,
       {"/me " + emoteText.left(76), "/me " + emoteText.left(76), "/me " + emoteText.left(48)}},
      {"other commands are never cut", ban, {ban}},
      {"a whisper without a message is not cut", noMessage, {noMessage}},
      {"an empty line gives nothing to send", "", {}},
  };
  for (const auto& row : rows) {
    const QByteArrayList pieces = splitForChat(row.line);
    EXPECT_EQ(pieces, row.pieces) << row.name;
    // The ban and the message-less whisper are sent whole and exceed the quota, so only split
    // lines are held to the unit limit.
    if (row.line == ban || row.line == noMessage) continue;
    for (const QByteArray& piece : pieces) EXPECT_LE(quotaUnits(piece), send_rule::QuotaUnitsPerSpan) << row.name;
  }
}

}  // namespace
