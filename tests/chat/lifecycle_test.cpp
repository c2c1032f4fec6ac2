// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace kit;

namespace {

// Built from a default Account; its size, 58 bytes with the header, is pinned below.
const QByteArray kRats50 = logon::logonInformation(logon::Account{});  // product "RATS"

struct Component : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  Component() {
    q.setProduct("RATS");
    // An explicit port here; BNLSPortDefaultsTo9367 leaves it out to see the default.
    q.setBNLSServer("bnls.example:1234");
  }
};

TEST_F(Component, FreshComponentHasEmptySettings) {
  // A second component on the same factory, untouched by the fixture's setters.
  Quorvane fresh(net.factory());
  EXPECT_EQ(fresh.Server(), "");
  EXPECT_FALSE(fresh.UseRealm());
  EXPECT_FALSE(fresh.ChangePassword());
  EXPECT_FALSE(fresh.Connected());
  EXPECT_EQ(fresh.BNLSServer(), Quorvane::DefaultBNLSServer);
}

TEST_F(Component, ConnectOpensBNLSAndRaisesOnlyBNLSConnecting) {
  q.Connect();
  // Only the BNLS connection is dialled at first, and Connected stays false.
  EXPECT_EQ(net.log, QStringList{"bnls connect bnls.example:1234"});
  EXPECT_EQ(events.lines, QByteArrayList{"BNLSConnecting"});
  EXPECT_FALSE(q.Connected());
}

TEST_F(Component, BNLSPortDefaultsTo9367) {
  q.setBNLSServer("bnls.example");
  q.Connect();
  EXPECT_EQ(net.bnls().port, 9367);
}

TEST_F(Component, ConnectWhileBNLSIsOpenIsRefusedSilently) {
  q.Connect();
  events.lines.clear();
  q.Connect();
  // One dial only, and no event, for the second Connect.
  EXPECT_EQ(net.bnls().connects, 1);
  EXPECT_TRUE(events.lines.isEmpty());
}

TEST_F(Component, BattleNetConnectSendsProtocolByteThenLogonInformation) {
  EXPECT_TRUE(play(net, events,
                   {
                       connected(Sock::Bnet),
                       writes(Sock::Bnet, hex("01"), "protocol byte"),
                       writes(Sock::Bnet, kRats50, "0x50"),
                       event("BnetConnected"),
                   }));
  EXPECT_TRUE(q.Connected());
  EXPECT_EQ(kRats50.size(), 58);
}

TEST_F(Component, PeerCloseAndErrorsOfEachConnection) {
  // Each socket's peer close raises its own Disconnected, even the realm's, which this test never
  // raised as connected.
  EXPECT_TRUE(play(net, events,
                   {
                       connected(Sock::Bnet),
                       writes(Sock::Bnet, hex("01") + kRats50),
                       event("BnetConnected"),
                       peerClose(Sock::Bnet),
                       event("BnetDisconnected"),
                       peerClose(Sock::BNLS),
                       event("BNLSDisconnected"),
                       peerClose(Sock::Realm),
                       event("RealmDisconnected"),
                   }));
  EXPECT_FALSE(q.Connected());
  net.bnet().raiseError(10061, "Connection refused");
  net.bnls().raiseError(10060, "timed out");
  net.realm().raiseError(10054, "reset");
  // mid(4) skips the four lines play already checked; each error raises its socket's Error event
  // with code and text.
  EXPECT_EQ(events.take().mid(4), (QByteArrayList{"BnetError\t10061\tConnection refused", "BNLSError\t10060\ttimed out",
                                                  "RealmError\t10054\treset"}));
  EXPECT_EQ(net.log.mid(0), (QStringList{"bnet close", "bnls close", "realm close"}));
}

TEST_F(Component, DisconnectClosesBnetRealmBNLSAndRaisesNothing) {
  q.Connect();
  net.bnet().raiseConnected();
  events.lines.clear();
  net.log.clear();
  q.Disconnect();
  // Disconnect closes bnet, realm, then BNLS, and raises no Disconnected of its own.
  EXPECT_EQ(net.log, (QStringList{"bnet close", "realm close", "bnls close"}));
  EXPECT_TRUE(events.lines.isEmpty());
  EXPECT_FALSE(q.Connected());
  q.Disconnect();  // harmless when already closed
}

TEST_F(Component, SendFramesAChatLineOnlyWhenConnected) {
  q.Send("hello");
  EXPECT_TRUE(net.bnet().written.isEmpty());
  net.bnet().raiseConnected();
  net.bnet().takeWritten();
  q.Send("hi");
  EXPECT_EQ(net.bnet().written, bnetFrame(0x0E, nt("hi")));
  EXPECT_TRUE(events.named("RealmConnecting").isEmpty());
}

TEST_F(Component, ImpossibleFrameLengthEndsTheConnection) {
  const std::pair<const char*, const char*> rows[] = {
      {"FF 0F 00 00 00", "0"}, {"FF 0F 03 00 00", "3"}, {"FF 0F FF FF 00", "65535"}};
  for (const auto& [bytes, length] : rows) {
    // Raised again each round, since the previous row's frame closed the connection.
    net.bnet().raiseConnected();
    events.lines.clear();
    net.log.clear();
    net.bnet().feed(hex(bytes));
    EXPECT_EQ(events.lines,
              (QByteArrayList{"InvalidFrame\tThe chat server sent a packet 0x0F with the length " + QByteArray(length) +
                                  ", which no packet can have; the connection was closed.",
                              "BnetDisconnected"}))
        << bytes;
    // Only the Battle.net socket is closed.
    EXPECT_EQ(net.log, QStringList{"bnet close"}) << bytes;
  }
}

TEST_F(Component, ConnectEmptiesBytesLeftFromTheLastConnection) {
  // A second recorder, with Debugger lines, beside the fixture's.
  EventRecorder debug(q, true);
  net.bnet().raiseConnected();
  net.bnet().feed(hex("FF 25 08 00 01"));  // cut off by the drop
  net.bnet().raiseClosedByPeer();
  q.Disconnect();
  q.Connect();
  net.bnet().raiseConnected();
  debug.lines.clear();
  net.bnet().feed(hex("FF 25 08 00 09 09 09 09"));
  // The 5 stale bytes plus the first 3 new ones would have made an 8-byte frame; one whole dump of
  // the new frame shows nothing stale was kept.
  EXPECT_EQ(debug.named("Debugger"), QByteArrayList{"Debugger\tIn:  FF 25 08 00 09 09 09 09"});
}

}  // namespace
