// SPDX-License-Identifier: GPL-3.0-or-later
// Servers that send what no server should: the component ends the connection
// where the data cannot be valid, tells the host, and works for the next Connect.

#include "component/quorvane_private.h"
#include "kit/conversation.h"
#include "kit/printers.h"
#include "kit/scripted_peer.h"
#include "kit/wait.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace kit;

namespace {

// Runs a real component over loopback sockets with Debugger lines recorded; each test scripts its
// own peers.
struct Hostile : ::testing::Test {
  Quorvane q;
  EventRecorder events{q, true};
  Hostile() {
    q.setProduct("RATS");
    // expectNextConnectWorks relies on this bot ID: the fresh BNLS peer expects it in the first
    // 0x0E it receives.
    q.setBNLSBotID("bot");
  }
  // Points the Battle.net socket straight at the peer, without BNLS or a logon, so the peer's
  // first byte is the 01 these peers expect.
  void connectBnet(const ScriptedPeer& peer) { quorvane::sessionOf(q).wsBnet->connectTo("127.0.0.1", peer.port()); }
  bool disconnected() const { return !events.named("BnetDisconnected").isEmpty(); }

  // After whatever happened, a new Connect reaches a fresh BNLS server as usual.
  void expectNextConnectWorks() {
    // Disconnect comes first because a Connect while the BNLS connection is open is refused
    // without a word.
    q.Disconnect();
    events.lines.clear();
    ScriptedPeer bnls;
    bnls.expect(bnlsFrame(0x0E, nt("bot")));
    q.setBNLSServer(bnls.address());
    q.Connect();
    ASSERT_TRUE(waitUntil([&] { return bnls.finished(); })) << bnls.failure().toStdString();
    EXPECT_FALSE(bnls.failed()) << bnls.failure().toStdString();
    EXPECT_EQ(events.named("BNLSConnected").size(), 1);
  }
};

QByteArray randomBytes(qsizetype n) {
  QRandomGenerator random(20261212);
  QByteArray bytes(n, Qt::Uninitialized);
  // A fixed seed makes the noise the same on every run; fillRange writes n / 4 words, and 10 MB is
  // a multiple of four, so no byte stays uninitialized.
  random.fillRange(reinterpret_cast<quint32*>(bytes.data()), n / 4);
  return bytes;
}

// InvalidFrame names the packet and the length before the connection's end.
TEST_F(Hostile, ImpossibleLengthsAndNoiseEndTheConnection) {
  // The third and fourth bytes give the length low byte first, so 03 00 reads as 3 and FF FF as
  // 65535; 0, 1 and 3 are shorter than the four-byte header itself.
  const struct {
    const char* name;
    QByteArray bytes;
    QByteArray length;  // as InvalidFrame names it; empty: any
  } rows[] = {
      {"length 0xFFFF", hex("FF 0F FF FF 00 00 00 00"), "65535"},
      {"length 3", hex("FF 0F 03 00 00 00"), "3"},
      {"length 1", hex("FF 0F 01 00 00 00"), "1"},
      {"length 0", hex("FF 0F 00 00 00 00"), "0"},
      {"10 MB of random bytes", randomBytes(10 * 1024 * 1024), {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    events.lines.clear();
    ScriptedPeer peer;
    peer.expect(hex("01")).send(row.bytes);
    connectBnet(peer);
    ASSERT_TRUE(waitUntil([&] { return disconnected(); }, 20000));
    EXPECT_EQ(events.named("BnetDisconnected").size(), 1);
    // The end is reported through InvalidFrame, not as a socket error.
    EXPECT_TRUE(events.named("BnetError").isEmpty());
    const QByteArrayList invalid = events.named("InvalidFrame");
    ASSERT_EQ(invalid.size(), 1);
    if (!row.length.isEmpty()) {
      EXPECT_EQ(invalid[0], "InvalidFrame\tThe chat server sent a packet 0x0F with the length " + row.length +
                                ", which no packet can have; the connection was closed.");
    }
    EXPECT_LT(events.lines.indexOf(invalid[0]), events.lines.indexOf("BnetDisconnected"));
    EXPECT_FALSE(q.Connected());
    EXPECT_TRUE(waitUntil([&] { return peer.clientGone(); })) << "the component must close the connection";
    expectNextConnectWorks();
  }
}

TEST_F(Hostile, FrameCutByACloseLeavesNothingForTheNextConnection) {
  {
    ScriptedPeer peer;
    // The header claims 8 bytes but only 6 arrive before the peer closes.
    peer.expect(hex("01")).send(hex("FF 25 08 00 01 02")).closeConnection();
    connectBnet(peer);
    ASSERT_TRUE(waitUntil([&] { return disconnected(); }));
    EXPECT_TRUE(events.named("Debugger").isEmpty());
  }
  expectNextConnectWorks();  // Connect empties the receive buffer
  events.lines.clear();
  ScriptedPeer peer;
  peer.expect(hex("01")).send(hex("FF 19 06 00 AA BB"));
  connectBnet(peer);
  ASSERT_TRUE(waitUntil([&] { return !events.named("Debugger").isEmpty(); }));
  // Had the 6 stale bytes stayed, the first two new bytes would have completed that frame and this
  // dump would not match.
  EXPECT_EQ(events.named("Debugger"), QByteArrayList{"Debugger\tIn:  FF 19 06 00 AA BB"});
}

TEST_F(Hostile, ThousandsOfTinyFramesInOneWrite) {
  QByteArray burst;
  // 5000 frames of 5 bytes each, the header plus one byte i & 0x7F.
  for (int i = 0; i < 5000; ++i) burst += hex("FF 19 05 00") + char(i & 0x7F);
  ScriptedPeer peer;
  peer.expect(hex("01")).send(burst);
  connectBnet(peer);
  ASSERT_TRUE(waitUntil([&] { return events.named("Debugger").size() == 5000; }, 20000));
  // The last frame, i = 4999, carries 4999 & 0x7F = 7.
  EXPECT_EQ(events.named("Debugger").last(), "Debugger\tIn:  FF 19 05 00 07");
  EXPECT_TRUE(q.Connected());
}

TEST(HostileBNLS, ReplySplitInEveryPlaceIsHandledOnceWhole) {
  // Two BNLS frames of 7 and 5 bytes, 12 in all; the dumps show a two-byte length, low byte first,
  // then the packet id.
  const QByteArray reply = bnlsFrame(0x0E, dw(0x12345678)) + bnlsFrame(0x05, hex("01 02"));
  // Every pair of cuts with cut1 <= cut2, 91 in all, splits the reply into up to three pieces;
  // empty pieces are not fed.
  for (qsizetype cut1 = 0; cut1 <= reply.size(); ++cut1) {
    for (qsizetype cut2 = cut1; cut2 <= reply.size(); ++cut2) {
      FakeNet net;
      Quorvane q(net.factory());
      EventRecorder events(q, true);
      q.Connect();
      net.bnls().raiseConnected();
      for (const QByteArray& piece : {reply.left(cut1), reply.mid(cut1, cut2 - cut1), reply.mid(cut2)})
        if (!piece.isEmpty()) net.bnls().feed(piece);
      const QByteArrayList debug = events.named("Debugger");
      // Exactly two lines each time: no frame handled twice or before it is whole.
      ASSERT_EQ(debug.size(), 2) << cut1 << "/" << cut2;
      EXPECT_TRUE(debug[0].startsWith("Debugger\tBNLS In:  07 00 0E 78 56 34 12")) << cut1 << "/" << cut2;
      EXPECT_TRUE(debug[1].startsWith("Debugger\tBNLS In:  05 00 05 01 02")) << cut1 << "/" << cut2;
    }
  }
}

}  // namespace
