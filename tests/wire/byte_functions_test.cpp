// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/conversation.h"
#include "kit/printers.h"
#include "wire/byte_functions.h"
#include "wire/crc32.h"

#include <gtest/gtest.h>

using kit::hex;
using namespace quorvane;

TEST(ByteFunctions, IntegerReaders) {
  EXPECT_EQ(GetWORD(hex("FF FF")), 65535);
  EXPECT_EQ(GetDWORD(hex("FF FF FF FF")), -1);
  EXPECT_EQ(GetDWORD(hex("01 02 03 04 05")), 0x04030201);
  EXPECT_EQ(GetWORD(hex("34 12 99")), 0x1234);
  EXPECT_EQ(MakeLong(hex("01 02 03")), 0);
  EXPECT_EQ(MakeLong(hex("FE FF FF FF")), -2);
}

TEST(ByteFunctions, ShortInputReadsAsZeroBytes) {
  EXPECT_EQ(GetDWORD(hex("01 02")), 0x0201);
  EXPECT_EQ(GetDWORD({}), 0);
  EXPECT_EQ(GetWORD(hex("07")), 7);
  EXPECT_EQ(makeserver(hex("0A 01")), "10.1.0.0");
  EXPECT_EQ(dwordAt(hex("01 02 03"), 2), 3);
  EXPECT_EQ(dwordAt(hex("01"), 9), 0);
  EXPECT_EQ(stringAt(hex("41 42 00 43"), 0), "AB");
  EXPECT_EQ(stringAt(hex("41 42"), 5), "");
}

TEST(ByteFunctions, Text) {
  EXPECT_EQ(ToHex(hex("0A FF")), "0AFF");
  EXPECT_EQ(ToHex(hex("05")), "05");
  EXPECT_EQ(ToHex({}), "");
  EXPECT_EQ(HexDump(hex("FF 25 08")), " FF 25 08");
  EXPECT_EQ(makeserver(hex("3F F0 00 80")), "63.240.0.128");
  EXPECT_EQ(TextBeforeNul(hex("61 00 62")), "a");
  EXPECT_EQ(TextBeforeNul("abc"), "abc");
}

TEST(ByteFunctions, Crc32) {
  CRC32 crc;
  EXPECT_EQ(static_cast<quint32>(crc.CRC32String("123456789")), 0xCBF43926u);
  EXPECT_EQ(crc.CRC32String(""), 0);
  EXPECT_EQ(static_cast<quint32>(crc.CRC32String(QByteArray(1, '\0'))), 0xD202EF8Du);
}
