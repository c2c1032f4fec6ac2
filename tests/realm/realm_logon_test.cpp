// SPDX-License-Identifier: GPL-3.0-or-later
// The realm connection after the 0x3E reply: the realm messages, a character
// refused, messages cut short, and a fresh stream for every connection.

#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::logon;

namespace {

struct Realm : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  Account a;

  Realm() {
    a.product = "PX2D";
    a.useRealm = true;
    apply(q, a);
    q.Connect();
    events.take();
  }
  // The logon up to the realm's answer to `upTo` (a step note).
  void logOnUpTo(const QString& upTo) {
    ASSERT_TRUE(play(net, events, through(fullLogon(a), upTo)));
    events.take();
    net.realm().takeWritten();
    net.bnet().takeWritten();
  }
};

TEST_F(Realm, CutCharacterLogonReplyIsNoLogon) {
  logOnUpTo("realm 0x07");
  for (const char* cut : {"03 00 07", "04 00 07 00", "06 00 07 00 00 00"}) {
    net.realm().feed(hex(cut));
    EXPECT_TRUE(net.realm().written.isEmpty()) << cut;
    EXPECT_TRUE(net.bnet().written.isEmpty()) << cut;
  }
  net.realm().feed(realmFrame(0x07, dw(0)));
  EXPECT_EQ(net.realm().takeWritten(), realmFrame(0x12));
}

TEST_F(Realm, MessagesItDoesNotKnowAreIgnored) {
  logOnUpTo("realm 0x07");
  net.realm().feed(realmFrame(0x12) + realmFrame(0x40, dw(1)));
  EXPECT_TRUE(net.realm().written.isEmpty());
  EXPECT_TRUE(net.bnet().written.isEmpty());
  EXPECT_TRUE(events.lines.isEmpty());
}

// A second 0x3E starts a new realm connection; bytes left from the first one
// must not be taken as the start of the new stream.
TEST_F(Realm, NewRealmConnectionStartsWithAnEmptyStream) {
  logOnUpTo("realm 0x01");
  net.realm().feed(hex("0B 00 17 08 00"));  // the first connection drops mid-message
  net.realm().raiseClosedByPeer();
  EXPECT_EQ(events.take(), (QByteArrayList{"RealmDisconnected",
                                           "LogonFailed\tRealmClosed\tThe realm server closed "
                                           "the connection during the realm logon."}));
  net.bnet().feed(realmLogonReply(a));
  EXPECT_EQ(net.realm().connects, 2);
  net.realm().raiseConnected();
  net.realm().takeWritten();
  net.realm().feed(realmFrame(0x01, dw(0)));
  EXPECT_EQ(net.realm().takeWritten(), realmFrame(0x17, dw(8)));
}

}  // namespace
