// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of the friend and clan packets on every cut of a well-formed
// frame: a frame cut short anywhere reads as nothing, never as a shorter entry.

#include "bnet/clan_packets.h"
#include "bnet/clan_words.h"
#include "bnet/friend_packets.h"
#include "kit/conversation.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kit;
using namespace quorvane;

namespace {

// Each frame is well formed, and reads reports whether the reader returned a value.
struct Reader {
  const char* name;
  QByteArray frame;
  std::function<bool(const QByteArray&)> reads;
};

// This adapts any reader that returns an optional into the common bool signature.
template <typename Fn>
std::function<bool(const QByteArray&)> by(Fn fn) {
  return [fn](const QByteArray& frame) { return fn(frame).has_value(); };
}

// A friend state is a status byte, a location byte, exactly four product bytes and a
// zero-terminated location string. The length 4 lets "\0\0\0\0" pass as four zero bytes.
QByteArray state(quint8 status, quint8 location, const char* product, const QByteArray& where) {
  return QByteArray(1, char(status)) + QByteArray(1, char(location)) + QByteArray(product, 4) + nt(where);
}
QByteArray b(quint8 v) { return QByteArray(1, char(v)); }

// The static list is built once and outlives the parameterised instantiation that refers to it.
const QList<Reader>& readers() {
  static const QList<Reader> rows = {
      {"FriendsList",
       bnetFrame(0x65, b(2) + nt("one") + state(1, 2, "3RAW", "Lobby") + nt("two") + state(0, 0, "\0\0\0\0", "")),
       by(readFriendsList)},
      {"FriendUpdate", bnetFrame(0x66, b(1) + state(3, 3, "PXES", "game")), by(readFriendUpdate)},
      {"FriendAdded", bnetFrame(0x67, nt("three") + state(0, 1, "RATS", "")), by(readFriendAdded)},
      {"FriendRemoved", bnetFrame(0x68, b(4)), by(readFriendRemoved)},
      {"FriendMoved", bnetFrame(0x69, b(2) + b(1)), by(readFriendMoved)},
      {"ClanCandidates", bnetFrame(0x70, dw(7) + b(0) + b(2) + nt("a") + nt("b")), by(readClanCandidates)},
      {"ClanFoundersReply", bnetFrame(0x71, dw(7) + b(5)), by(readClanFoundersReply)},
      {"ClanCreationInvitation", bnetFrame(0x72, dw(9) + dw(0x53775A00) + nt("Sub War") + nt("boss") + b(1) + nt("x")),
       by(readClanCreationInvitation)},
      {"ClanInfo", bnetFrame(0x75, b(0) + dw(0x53775A00) + b(3)), by(readClanInfo)},
      {"ClanReply", bnetFrame(0x77, dw(3) + b(4)), by(readClanReply)},
      {"ClanInvitation", bnetFrame(0x79, dw(9) + dw(0x53775A00) + nt("Sub War") + nt("boss")), by(readClanInvitation)},
      {"ClanMotd", bnetFrame(0x7C, dw(2) + dw(0) + nt("hello")), by(readClanMotd)},
      {"ClanRoster",
       bnetFrame(0x7D, dw(2) + b(2) + nt("boss") + b(4) + b(1) + nt("Lobby") + nt("new") + b(0) + b(0) + nt("")),
       by(readClanRoster)},
      {"ClanMemberRemoved", bnetFrame(0x7E, nt("gone")), by(readClanMemberRemoved)},
      {"ClanMemberUpdate", bnetFrame(0x7F, nt("boss") + b(4) + b(1) + nt("game")), by(readClanMemberUpdate)},
      {"ClanRankChange", bnetFrame(0x81, b(1) + b(2) + nt("boss")), by(readClanRankChange)},
      {"ClanMemberInfo", bnetFrame(0x82, dw(5) + b(0) + nt("Sub War") + b(2) + dw(0x12345678) + dw(0x01D00000)),
       by(readClanMemberInfo)},
  };
  return rows;
}

struct FriendClanReaders : ::testing::TestWithParam<Reader> {};

// Every proper prefix, from empty up to one byte short, must read as nothing.
TEST_P(FriendClanReaders, ReadWholeAndNothingAtEveryCut) {
  const Reader& r = GetParam();
  EXPECT_TRUE(r.reads(r.frame)) << r.name;
  for (qsizetype cut = 0; cut < r.frame.size(); ++cut)
    EXPECT_FALSE(r.reads(r.frame.left(cut))) << r.name << " cut to " << cut << " bytes";
}

// Each case is named after its row, and all row names are plain identifiers as gtest requires.
INSTANTIATE_TEST_SUITE_P(EveryReader, FriendClanReaders, ::testing::ValuesIn(readers()),
                         [](const auto& info) { return std::string(info.param.name); });

// Lists ended by the frame's end rather than by a count take every whole name,
// and a last name without its zero byte cuts the frame short.
TEST(FriendClanReaders, FoundersWhoCouldNotBeInvitedRunToTheFramesEnd) {
  // After the dword and the result byte, names run to the end of the frame with no count.
  const std::optional<ClanNamesReply> two = readClanFoundersReply(bnetFrame(0x71, dw(7) + b(5) + nt("a") + nt("b")));
  ASSERT_TRUE(two);
  EXPECT_EQ(two->names, QList<QByteArray>({"a", "b"}));
  // The unterminated "b" makes the whole reply unreadable instead of yielding just "a".
  EXPECT_FALSE(readClanFoundersReply(bnetFrame(0x71, dw(7) + b(5) + nt("a") + "b")));
}

// A count larger than the entries that follow is a frame cut short, however
// large the count.
TEST(FriendClanReaders, CountsBeyondTheEntriesReadAsNothing) {
  // The counts 255, 200 and 9 each claim more entries than follow.
  EXPECT_FALSE(readFriendsList(bnetFrame(0x65, b(255) + nt("one") + state(0, 0, "RATS", ""))));
  EXPECT_FALSE(readClanRoster(bnetFrame(0x7D, dw(1) + b(200) + nt("boss") + b(4) + b(1) + nt(""))));
  EXPECT_FALSE(readClanCandidates(bnetFrame(0x70, dw(1) + b(0) + b(9) + nt("a"))));
}

// A refusal of member information may end after its result.
TEST(FriendClanReaders, MemberInfoRefusalNeedsOnlyItsResult) {
  // Result 0x0C with nothing after it still reads, and the clan name stays empty.
  const std::optional<ClanMemberInfo> info = readClanMemberInfo(bnetFrame(0x82, dw(5) + b(0x0C)));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->result, 0x0C);
  EXPECT_EQ(info->clanName, "");
}

// An empty value means the text has no wire value.
struct Tag {
  QByteArray text;
  std::optional<quint32> value;
};

struct ClanTags : ::testing::TestWithParam<Tag> {};

// The value is mapped back to text only for tags that have one.
TEST_P(ClanTags, TextAndWireValueRoundTrip) {
  const Tag& t = GetParam();
  EXPECT_EQ(clanTagValue(t.text), t.value);
  if (t.value) {
    EXPECT_EQ(clanTagText(*t.value), t.text);
  }
}

// Each valid tag is paired with its expected value. The empty text, more than four bytes, a space,
// a zero byte and non-ASCII bytes give no value.
INSTANTIATE_TEST_SUITE_P(Tags, ClanTags,
                         ::testing::Values(Tag{"SwZ", 0x53775A00}, Tag{"ABCD", 0x41424344}, Tag{"Q", 0x51000000},
                                           Tag{"", std::nullopt}, Tag{"ABCDE", std::nullopt}, Tag{"A B", std::nullopt},
                                           Tag{QByteArray("A\0", 2), std::nullopt}, Tag{"\xC3\xA9", std::nullopt}));

}  // namespace
