// Every logon path as a scripted conversation through the fake sockets, byte
// for byte in both directions.

#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::logon;

namespace {

struct LogonPath : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};

  void start(const Account& a) {
    apply(q, a);
    q.Connect();
    events.take();  // BNLSConnecting
  }
};

TEST_F(LogonPath, StarcraftLogsOnAndJoinsTheHomeChannel) {
  Account a;
  start(a);
  EXPECT_TRUE(play(net, events, fullLogon(a)));
  EXPECT_EQ(net.bnet().host, "bnet.example");
  EXPECT_EQ(net.bnet().port, 6112);
  EXPECT_TRUE(q.Connected());
}

}  // namespace
