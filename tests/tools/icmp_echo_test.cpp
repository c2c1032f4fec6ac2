// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/icmp_echo.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(char(v));
  return b;
}

TEST(IcmpEcho, ReplyRecognitionIsSafeOnAnyPacket) {
  const QByteArray reply = bytes({0, 0, 0x12, 0x34, 0xAB, 0xCD, 0x00, 0x05}) + "Echo This";
  const QByteArray ipHeader = bytes({0x45, 0, 0, 37, 0, 0, 0, 0, 64, 1, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1});
  struct Case {
    const char* name;
    QByteArray packet;
    bool withIpHeader;
    bool checkId;
    bool expected;
  };
  const Case cases[] = {
      {"reply", reply, false, true, true},
      {"replyBehindIpHeader", ipHeader + reply, true, true, true},
      {"otherIdWhenTheKernelFilters", bytes({0, 0, 0, 0, 0x11, 0x11, 0, 5}), false, false, true},
      {"otherId", bytes({0, 0, 0, 0, 0x11, 0x11, 0, 5}), false, true, false},
      {"otherSequence", bytes({0, 0, 0, 0, 0xAB, 0xCD, 0, 6}), false, true, false},
      {"ourOwnRequest", bytes({8, 0, 0, 0, 0xAB, 0xCD, 0, 5}), false, true, false},
      {"unreachable", bytes({3, 1, 0, 0, 0xAB, 0xCD, 0, 5}), false, true, false},
      {"truncatedHeader", reply.left(7), false, true, false},
      {"empty", QByteArray(), true, true, false},
      {"ipHeaderOnly", ipHeader, true, true, false},
      {"ipHeaderLongerThanPacket", bytes({0x4F}) + reply, true, true, false},
      {"ipHeaderLengthTooSmall", bytes({0x41}) + reply, true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dravel::isEchoReply(c.packet, c.withIpHeader, c.checkId, 0xABCD, 5), c.expected) << c.name;
  }
}

}  // namespace
