// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/conversation.h"
#include "kit/printers.h"
#include "wire/reassembler.h"

#include <gtest/gtest.h>

using kit::hex;
using quorvane::Reassembler;

namespace {

struct Cut {
  QByteArrayList frames;
  bool invalid = false;
};

Cut feedAll(Reassembler& r, const QByteArray& bytes) {
  Cut out;
  r.append(bytes);
  QByteArray frame;
  for (;;) {
    const auto result = r.next(frame);
    if (result == Reassembler::Result::Frame) out.frames.append(frame);
    if (result == Reassembler::Result::Invalid) out.invalid = true;
    if (result != Reassembler::Result::Frame) return out;
  }
}

const QByteArray kTwoFrames = hex("FF 25 08 00 01 02 03 04") + hex("FF 0F 05 00 AA");

TEST(Reassembler, EverySplitOfTwoFramesGivesTheSameFrames) {
  for (int cut1 = 0; cut1 <= kTwoFrames.size(); ++cut1) {
    for (int cut2 = cut1; cut2 <= kTwoFrames.size(); ++cut2) {
      Reassembler r(Reassembler::Bnet);
      QByteArrayList frames;
      for (const QByteArray& piece : {kTwoFrames.left(cut1), kTwoFrames.mid(cut1, cut2 - cut1), kTwoFrames.mid(cut2)})
        frames += feedAll(r, piece).frames;
      ASSERT_EQ(frames, (QByteArrayList{kTwoFrames.left(8), kTwoFrames.mid(8)})) << cut1 << "/" << cut2;
      EXPECT_EQ(r.buffered(), 0);
    }
  }
}

TEST(Reassembler, OneByteAtATime) {
  Reassembler r(Reassembler::Bnet);
  QByteArrayList frames;
  for (char c : kTwoFrames) frames += feedAll(r, QByteArray(1, c)).frames;
  EXPECT_EQ(frames.size(), 2);
}

TEST(Reassembler, LeavesTheStartOfTheNextFrame) {
  Reassembler r(Reassembler::Bnet);
  const Cut cut = feedAll(r, kTwoFrames.left(10));
  EXPECT_EQ(cut.frames.size(), 1);
  EXPECT_EQ(r.buffered(), 2);
}

TEST(Reassembler, HeaderOnlyFrameWaitsForOneMoreByte) {
  Reassembler bnet(Reassembler::Bnet);
  EXPECT_TRUE(feedAll(bnet, hex("FF 00 04 00")).frames.isEmpty());
  EXPECT_EQ(feedAll(bnet, hex("FF")).frames, QByteArrayList{hex("FF 00 04 00")});
  EXPECT_EQ(bnet.buffered(), 1);

  Reassembler realm(Reassembler::Realm);
  EXPECT_TRUE(feedAll(realm, hex("03 00 12")).frames.isEmpty());
  EXPECT_EQ(feedAll(realm, hex("04 00 01 AA")).frames, (QByteArrayList{hex("03 00 12"), hex("04 00 01 AA")}));

  Reassembler bnls(Reassembler::BNLS);  // BNLS messages are handled as soon as they are whole
  EXPECT_EQ(feedAll(bnls, hex("03 00 0F")).frames, QByteArrayList{hex("03 00 0F")});
}

TEST(Reassembler, ImpossibleLengthsDropTheStream) {
  const struct {
    Reassembler::Format format;
    const char* bytes;
  } rows[] = {
      {Reassembler::Bnet, "FF 0F 00 00 00"}, {Reassembler::Bnet, "FF 0F 03 00 00"},
      {Reassembler::Bnet, "FF 0F 00 80 00"}, {Reassembler::Bnet, "FF 0F FF FF 00"},
      {Reassembler::Realm, "02 00 01 00"},   {Reassembler::BNLS, "00 00 0E"},
  };
  for (const auto& row : rows) {
    Reassembler r(row.format);
    const Cut cut = feedAll(r, hex(row.bytes));
    EXPECT_TRUE(cut.invalid) << row.bytes;
    EXPECT_EQ(r.buffered(), 0);
  }
  Reassembler r(Reassembler::Bnet);  // the largest valid length waits for its bytes
  EXPECT_FALSE(feedAll(r, hex("FF 0F FF 7F 00")).invalid);
}

TEST(Reassembler, ThousandsOfTinyFramesInOneWrite) {
  QByteArray bytes;
  for (int i = 0; i < 5000; ++i) bytes += hex("FF 00 05 00") + char(i);
  Reassembler r(Reassembler::Bnet);
  const Cut cut = feedAll(r, bytes + hex("FF"));
  EXPECT_EQ(cut.frames.size(), 5000);
  EXPECT_EQ(cut.frames.last(), hex("FF 00 05 00") + char(4999));
}

}  // namespace
