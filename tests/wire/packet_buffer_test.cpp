// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/conversation.h"
#include "kit/fake_socket.h"
#include "kit/printers.h"
#include "wire/packet_buffer.h"

#include <gtest/gtest.h>

using kit::hex;
using quorvane::PacketBuffer;

namespace {

struct Connected {
  QStringList log;
  kit::FakeSocket socket{"s", &log};
  Connected() { socket.raiseConnected(); }
};

TEST(PacketBuffer, FramesOfTheThreeFormats) {
  Connected c;
  PacketBuffer p;
  p.SendPacket(c.socket, 0x0E);
  p.SendBNLSPacket(c.socket, 0x0E);
  p.InsertDWORD(1);
  p.InsertNTString("L");
  p.SendPacket(c.socket, 0x0C);
  p.InsertWORD(0x12345);
  p.SendRPacket(c.socket, 0x07);
  ASSERT_EQ(c.socket.sends.size(), 4);
  EXPECT_EQ(c.socket.sends[0], hex("FF 0E 04 00"));
  EXPECT_EQ(c.socket.sends[1], hex("03 00 0E"));
  EXPECT_EQ(c.socket.sends[2], hex("FF 0C 0A 00 01 00 00 00 4C 00"));
  EXPECT_EQ(c.socket.sends[3], hex("05 00 07 45 23"));
  EXPECT_TRUE(p.payload().isEmpty());
}

TEST(PacketBuffer, InsertOperations) {
  PacketBuffer p;
  p.InsertNTString("");
  p.InsertNonNTString("");
  p.InsertATString("ab");
  p.InsertBYTE(0xFE);
  p.InsertDWORDArray({-1, 2});
  p.InsertNonNTStringArray({"x", "", "yz"});
  p.InsertData("Q");
  EXPECT_EQ(p.payload(), hex("00 61 62 0A FE FF FF FF FF 02 00 00 00 78 79 7A 51"));
  EXPECT_EQ(PacketBuffer::MakeDWORD(0x01020304), hex("04 03 02 01"));
  EXPECT_EQ(PacketBuffer::MakeWORD(0x10203), hex("03 02"));
  p.Clear();
  EXPECT_TRUE(p.payload().isEmpty());
}

TEST(PacketBuffer, InsertBytesReadsPairsInStepsOfThree) {
  const struct {
    const char* text;
    const char* bytes;
  } rows[] = {
      {"FF 0A 3c", "FF 0A 3C"},
      {"ff00", "FF 00"},  // "ff", then from position 4 the single "0"
      {"3G", "03"},       // reading stops at the first non-digit
      {"G3", "00"},       // a pair beginning with another character is 0
      {" 5 ", "05"},      // blanks inside a pair are skipped
      {"A", "0A"},        // a single character left at the end
      {"", ""},
  };
  for (const auto& row : rows) {
    PacketBuffer p;
    p.InsertBytes(row.text);
    EXPECT_EQ(p.payload(), hex(row.bytes)) << row.text;
  }
}

TEST(PacketBuffer, NothingIsSentOnAClosedSocketAndThePayloadIsDropped) {
  QStringList log;
  kit::FakeSocket socket{"s", &log};
  PacketBuffer p;
  p.InsertDWORD(7);
  p.SendPacket(socket, 0x0E);
  EXPECT_TRUE(socket.written.isEmpty());
  EXPECT_TRUE(p.payload().isEmpty());  // the next packet must not carry these bytes
  socket.raiseConnected();
  p.SendPacket(socket, 0x0E);
  EXPECT_EQ(socket.written, hex("FF 0E 04 00"));
}

TEST(PacketBuffer, FrameLongerThan32767BytesIsNotSent) {
  Connected c;
  PacketBuffer p;
  p.InsertData(QByteArray(32763, 'a'));  // 32767 with the header: the largest frame
  p.SendPacket(c.socket, 0x0E);
  ASSERT_EQ(c.socket.sends.size(), 1);
  EXPECT_EQ(c.socket.sends[0].left(4), hex("FF 0E FF 7F"));
  p.InsertData(QByteArray(32764, 'a'));
  p.SendPacket(c.socket, 0x0E);
  p.InsertData(QByteArray(32765, 'a'));
  p.SendRPacket(c.socket, 0x01);
  EXPECT_EQ(c.socket.sends.size(), 1);
  EXPECT_TRUE(p.payload().isEmpty());
}

}  // namespace
