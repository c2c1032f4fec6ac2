// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt socket path end to end, against scripted peers on 127.0.0.1.

#include "component/quorvane_private.h"
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "kit/scripted_peer.h"
#include "kit/wait.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QTcpServer>

using namespace kit;

namespace {

const QByteArray kRats50 = logon::logonInformation(logon::Account{});  // product "RATS"

// Each test gets a component with product "RATS", so that its logon bytes match kRats50;
// connectBnet skips Connect() and opens the Battle.net socket straight to the peer's port.
struct Loopback : ::testing::Test {
  Quorvane q;
  EventRecorder events{q, true};
  Loopback() { q.setProduct("RATS"); }
  void connectBnet(const ScriptedPeer& peer) { quorvane::sessionOf(q).wsBnet->connectTo("127.0.0.1", peer.port()); }
};

TEST_F(Loopback, ConnectSendsExactBytesAndReassemblesSplitFrames) {
  ScriptedPeer peer;
  const QByteArray ping = bnetFrame(0x19, hex("01 02 03 04 05 06"));
  // The peer waits for byte 01 followed by kRats50. It then sends the ping in pieces, and then an
  // empty frame and a second ping together in one write, and then closes.
  peer.expect(hex("01") + kRats50).send(ping, 1).send(hex("FF 00 04 00") + ping).closeConnection();
  connectBnet(peer);
  ASSERT_TRUE(waitUntil([&] { return !events.named("BnetDisconnected").isEmpty(); })) << peer.failure().toStdString();
  EXPECT_FALSE(peer.failed()) << peer.failure().toStdString();
  // Length 0x0A is the 4-byte header plus 6 payload bytes. Each frame must show up once and whole,
  // whichever way its bytes arrived.
  const QByteArray dump = "Debugger\tIn:  FF 19 0A 00 01 02 03 04 05 06";
  EXPECT_EQ(events.lines,
            (QByteArrayList{"BnetConnected", dump, "Debugger\tIn:  FF 00 04 00", dump, "BnetDisconnected"}));
  EXPECT_FALSE(q.Connected());
}

// Destroying a component that is still connected must raise no BnetDisconnected, and the peer must
// still see the client go.
TEST(LoopbackTeardown, DestroyingAConnectedComponentRaisesNothing) {
  ScriptedPeer peer;
  peer.expect(hex("01"));
  auto q = std::make_unique<Quorvane>();
  q->setProduct("RATS");
  quorvane::sessionOf(*q).wsBnet->connectTo("127.0.0.1", peer.port());
  ASSERT_TRUE(waitUntil([&] { return q->Connected(); }));
  QByteArrayList raised;
  QObject::connect(q.get(), &Quorvane::BnetDisconnected, [&] { raised.append("BnetDisconnected"); });
  q.reset();
  EXPECT_TRUE(raised.isEmpty());
  EXPECT_TRUE(waitUntil([&] { return peer.clientGone(); }));
}

// The port is taken from a listener that was opened and then closed, so the connection is refused
// and exactly one BnetError line, with code 10061, is raised.
TEST_F(Loopback, RefusedConnectionRaisesBnetError) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  closed.close();  // nothing listens there now
  quorvane::sessionOf(q).wsBnet->connectTo("127.0.0.1", port);
  ASSERT_TRUE(waitUntil([&] { return !events.lines.isEmpty(); }));
  ASSERT_EQ(events.lines.size(), 1);
  EXPECT_TRUE(events.lines[0].startsWith("BnetError\t10061\t")) << events.lines[0].toStdString();
  EXPECT_FALSE(q.Connected());
}

// Connect goes to the BNLS server first, at its own address and port, and sends packet 0x0E
// carrying the bot ID as a null-terminated string.
TEST_F(Loopback, ConnectReachesTheBNLSServerOnItsPort) {
  ScriptedPeer bnls;
  q.setBNLSBotID("bot");
  q.setBNLSServer(bnls.address());
  bnls.expect(bnlsFrame(0x0E, nt("bot")));
  q.Connect();
  ASSERT_TRUE(waitUntil([&] { return bnls.finished(); })) << bnls.failure().toStdString();
  EXPECT_FALSE(bnls.failed()) << bnls.failure().toStdString();
  EXPECT_EQ(events.lines, (QByteArrayList{"BNLSConnecting", "BNLSConnected"}));
}

}  // namespace
