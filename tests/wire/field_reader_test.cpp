// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/conversation.h"
#include "kit/printers.h"
#include "wire/field_reader.h"

#include <gtest/gtest.h>

using kit::hex;
using quorvane::FieldReader;

namespace {

TEST(FieldReader, ReadsFieldsInTurn) {
  const QByteArray packet = hex("FF 50 00 00 01 02 03 04 61 62 00 00 AA BB");
  FieldReader r(packet, 4);
  EXPECT_EQ(r.dword(), 0x04030201);
  EXPECT_EQ(r.string(), "ab");
  EXPECT_EQ(r.string(), "");
  EXPECT_EQ(r.bytes(1), hex("AA"));
  EXPECT_EQ(r.rest(), hex("BB"));
  EXPECT_TRUE(r.whole());
  EXPECT_EQ(r.rest(), "");
  EXPECT_TRUE(r.whole());
}

// Past the end a field reads what is there padded with zeros, or empty, and
// the reader is no longer whole.
TEST(FieldReader, FieldsPastTheEndMarkTheReaderShort) {
  const QByteArray packet = hex("01 02 03 61 62");
  FieldReader dword(packet, 3);
  EXPECT_EQ(dword.dword(), 0x6261);
  FieldReader unterminated(packet, 3);
  EXPECT_EQ(unterminated.string(), "");
  FieldReader beyond(packet, 0);
  EXPECT_EQ(beyond.bytes(6), "");
  FieldReader afterEnd(packet, 5);
  EXPECT_EQ(afterEnd.string(), "");
  for (const FieldReader* r : {&dword, &unterminated, &beyond, &afterEnd}) EXPECT_FALSE(r->whole());
  EXPECT_EQ(afterEnd.dword(), 0);
}

}  // namespace
