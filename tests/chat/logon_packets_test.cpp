// SPDX-License-Identifier: GPL-3.0-or-later
#include "logon/logon_replies.h"
#include "component/quorvane_private.h"
#include "kit/conversation.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace kit;

namespace {

// Fixture whose Battle.net socket is connected and emptied, with fixed token, version, checksum,
// executable info and two 36-byte key blocks, so each built packet can be compared byte for byte.
struct Builders : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  quorvane::Session& s = quorvane::sessionOf(q);
  Builders() {
    q.setProduct("RATS");
    net.bnet().raiseConnected();
    net.bnet().takeWritten();
    s.logon.clientToken = 0x11223344;
    s.logon.exeVersion = 0x01020304;
    // Stored as -2, this goes out as the dword 0xFFFFFFFE, as expected51 shows.
    s.logon.exeChecksum = -2;
    s.logon.exeInfo = "game.exe 01/01/01 00:00:00 1234";
    s.logon.keyBlock1 = QByteArray(36, 'A');
    s.logon.keyBlock2 = QByteArray(36, 'B');
  }
  // Expected 0x51 frame: client token, version, checksum, key count, a zero dword, the key blocks,
  // the executable info, then a fixed owner string.
  QByteArray expected51(quint32 keys, const QByteArray& blocks) {
    return bnetFrame(0x51, dw(0x11223344) + dw(0x01020304) + dw(0xFFFFFFFE) + dw(keys) + dw(0) + blocks +
                               nt(s.logon.exeInfo) + nt("Bot based on Tobrin's OCX"));
  }
};

TEST_F(Builders, VersionCheckWithOneKeyBlock) {
  // Each of these products sends only the first block, with key count 1.
  for (const char* product : {"VD2D", "RATS", "3RAW"}) {
    q.setProduct(product);
    quorvane::sendVersionAndKeyCheck(s);
    EXPECT_EQ(net.bnet().takeWritten(), expected51(1, QByteArray(36, 'A'))) << product;
  }
}

TEST_F(Builders, VersionCheckWithTwoKeyBlocksForLordOfDestruction) {
  q.setProduct("PX2D");
  quorvane::sendVersionAndKeyCheck(s);
  EXPECT_EQ(net.bnet().takeWritten(), expected51(2, QByteArray(36, 'A') + QByteArray(36, 'B')));
}

TEST_F(Builders, LogonInformationCarriesTheProductAndItsVersionByte) {
  const struct {
    const char* product;
    quint32 verbyte;
  } rows[] = {{"RATS", 0xC5}, {"PX2D", 9}, {"3RAW", 3}, {"NB2W", 0x4F}};
  for (const auto& row : rows) {
    q.setProduct(row.product);
    quorvane::sendLogonInformation(s);
    const QByteArray frame = net.bnet().takeWritten();
    EXPECT_EQ(frame, bnetFrame(0x50, dw(0) + "68XI" + row.product + dw(row.verbyte) + dw(0) + dw(0) + dw(0x480) +
                                         dw(0x1033) + dw(0x1033) + nt("USA") + nt("United States")));
    // 4-byte header, nine dwords (36 bytes), "USA" with its terminator (4) and "United States"
    // with its terminator (14): 4 + 36 + 4 + 14 = 58.
    EXPECT_EQ(frame.size(), 58);
  }
}

TEST_F(Builders, UnknownProductSendsVersionByteZeroAfterTheBox) {
  int boxes = 0;
  // Counts message boxes instead of showing them; cleared at once after the call so later tests
  // are not counted.
  quorvane::setMessageBoxHook([&](const QString&, const QString&) { ++boxes; });
  q.setProduct("RTSJ");
  quorvane::sendLogonInformation(s);
  quorvane::setMessageBoxHook({});
  EXPECT_EQ(boxes, 1);
  // Offset 12 skips the 4-byte header, the zero dword and "68XI"; the next 8 bytes are the product
  // and then its version byte, here zero.
  EXPECT_EQ(net.bnet().takeWritten().mid(12, 8), QByteArray("RTSJ") + dw(0));
}

}  // namespace
