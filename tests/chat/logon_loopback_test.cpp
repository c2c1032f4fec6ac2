// SPDX-License-Identifier: GPL-3.0-or-later
// Whole logons over real sockets, against scripted BNLS, Battle.net and realm
// servers on 127.0.0.1.

#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "kit/scripted_peer.h"
#include "kit/wait.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::logon;

namespace {

// Real sockets: the component against three scripted peers, one per server.
struct LoopbackLogon : ::testing::Test {
  Quorvane q;
  EventRecorder events{q};
  ScriptedPeer bnls, bnet, realm;

  ::testing::AssertionResult logOn(Account a, int bnlsPieceSize = 0) {
    a.bnlsServer = bnls.address();
    a.server = bnet.address();
    // The realm address goes as four raw bytes from hex; the port is the realm peer's.
    a.realmAddress = QByteArray::fromHex("7F000001");
    a.realmPort = realm.port();
    const QList<Step> steps = fullLogon(a);
    // bnlsPieceSize, when set, has the BNLS peer send its replies in pieces of that many bytes.
    scriptPeers(steps, bnls, bnet, &realm, bnlsPieceSize);
    apply(q, a);
    q.Connect();
    const bool done = waitUntil([&] {
      // Done once all three peers have run their scripts and LoggedOnAs is recorded, or as soon as
      // any peer fails.
      return (bnls.finished() && bnet.finished() && realm.finished() && !events.named("LoggedOnAs").isEmpty()) ||
             bnls.failed() || bnet.failed() || realm.failed();
    });
    for (const ScriptedPeer* peer : {&bnls, &bnet, &realm})
      if (peer->failed()) return ::testing::AssertionFailure() << peer->failure().toStdString();
    if (!done) return ::testing::AssertionFailure() << "the logon did not finish";
    // BNLSConnecting comes from Connect itself, ahead of every scripted event.
    const QByteArrayList expected = QByteArrayList{"BNLSConnecting"} + eventsOf(steps);
    if (events.lines != expected)
      return ::testing::AssertionFailure()
             << ::testing::PrintToString(events.lines) << "\n  expected " << ::testing::PrintToString(expected);
    return ::testing::AssertionSuccess();
  }
};

TEST_F(LoopbackLogon, StarcraftIntoTheHomeChannel) {
  EXPECT_TRUE(logOn(Account{}));
  EXPECT_TRUE(q.Connected());
  // Without useRealm the realm peer is never reached.
  EXPECT_FALSE(realm.clientConnected());
}

TEST_F(LoopbackLogon, BNLSRepliesInOneBytePieces) {
  Account a;
  a.product = "3RAW";
  EXPECT_TRUE(logOn(a, 1));
}

TEST_F(LoopbackLogon, RealmCharacterThroughTheRealmServer) {
  Account a;
  a.product = "PX2D";
  a.useRealm = true;
  EXPECT_TRUE(logOn(a));
  // With useRealm the logon goes through the realm peer.
  EXPECT_TRUE(realm.clientConnected());
}

}  // namespace
