// SPDX-License-Identifier: GPL-3.0-or-later
// Restarting the simulated chat server, as soak runs do: a drop handles every
// byte already received before closing, a refusal stops and starts listening
// on the same port, a random drop takes one connection in N, and, recording,
// every chat line and every accept is kept.

#include "kit/wait.h"
#include "simulation/frames.h"
#include "simulation/sim_server.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTcpSocket>

#include <algorithm>
#include <memory>
#include <vector>

using namespace simulation;

namespace {

// A raw chat connection: the protocol byte, then chat packets (0x0E).
std::unique_ptr<QTcpSocket> chatConnection(const SimServer& server) {
  auto s = std::make_unique<QTcpSocket>();
  s->connectToHost(QHostAddress::LocalHost, server.bnetPort());
  EXPECT_TRUE(s->waitForConnected(5000));
  s->write("\x01");
  return s;
}

void say(QTcpSocket& s, const QByteArray& line) { s.write(bnetFrame(0x0E, line + '\0')); }

QByteArrayList texts(const QList<SimServer::Line>& lines) {
  QByteArrayList out;
  for (const SimServer::Line& line : lines) out.append(line.text);
  return out;
}

TEST(Restarts, ADropHandlesEveryLineAlreadyReceivedThenClosesEveryChatConnection) {
  SimServer server;
  server.setRecording(true);
  auto first = chatConnection(server);
  auto second = chatConnection(server);
  ASSERT_TRUE(waitUntil([&] { return server.takeAccepts().size() == 2; }));
  // Sent and in the server's receive buffer, but not yet read by its event loop.
  say(*first, "one");
  say(*first, "two");
  say(*second, "three");
  ASSERT_TRUE(first->waitForBytesWritten(5000));
  ASSERT_TRUE(second->waitForBytesWritten(5000));

  EXPECT_EQ(server.dropBnetConnections(), 2);
  EXPECT_EQ(texts(server.takeLines()), (QByteArrayList{"one", "two", "three"}));
  EXPECT_TRUE(server.takeLines().isEmpty());
  EXPECT_TRUE(waitUntil([&] {
    return first->state() == QTcpSocket::UnconnectedState && second->state() == QTcpSocket::UnconnectedState;
  }));
  EXPECT_EQ(server.dropBnetConnections(), 0);
}

TEST(Restarts, ARefusedServerListensAgainOnTheSamePort) {
  SimServer server;
  const quint16 port = server.bnetPort();
  server.refuseBnet(200);
  EXPECT_FALSE(server.bnetListening());
  QTcpSocket refused;
  refused.connectToHost(QHostAddress::LocalHost, port);
  EXPECT_FALSE(refused.waitForConnected(5000));
  EXPECT_EQ(refused.error(), QAbstractSocket::ConnectionRefusedError);

  ASSERT_TRUE(waitUntil([&] { return server.bnetListening(); }));
  EXPECT_EQ(server.bnetPort(), port);
  auto back = chatConnection(server);
  EXPECT_EQ(back->state(), QTcpSocket::ConnectedState);
}

TEST(Restarts, ARandomDropTakesOneChatConnectionInTenAndLeavesTheRest) {
  SimServer server;
  server.setRecording(true);
  std::vector<std::unique_ptr<QTcpSocket>> connections;
  for (int i = 0; i < 25; ++i) connections.push_back(chatConnection(server));
  ASSERT_TRUE(waitUntil([&] { return server.takeAccepts().size() == 25; }));

  QRandomGenerator random(7);
  EXPECT_EQ(server.dropRandomBnetConnections(10, random).size(), 3) << "25 / 10, rounded";
  runEventLoopFor(100);
  const auto open = std::count_if(connections.begin(), connections.end(),
                                  [](const auto& s) { return s->state() == QTcpSocket::ConnectedState; });
  EXPECT_EQ(open, 22);
  EXPECT_EQ(server.dropRandomBnetConnections(0, random).size(), 0);
}

TEST(Restarts, EveryAcceptIsRecordedInOrderWithItsServer) {
  SimServer server;
  server.setRecording(true);
  QTcpSocket bnls;
  bnls.connectToHost(QHostAddress::LocalHost, server.bnlsPort());
  ASSERT_TRUE(bnls.waitForConnected(5000));
  QList<SimServer::Accept> accepts;
  ASSERT_TRUE(waitUntil([&] {
    accepts += server.takeAccepts();
    return accepts.size() == 1;
  }));
  auto chat = chatConnection(server);
  ASSERT_TRUE(waitUntil([&] {
    accepts += server.takeAccepts();
    return accepts.size() == 2;
  }));
  EXPECT_FALSE(accepts[0].bnet);
  EXPECT_TRUE(accepts[1].bnet);
  EXPECT_LE(accepts[0].at, accepts[1].at);
}

}  // namespace
