// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/printers.h"
#include "tool_seams.h"
#include "tools/ping_host.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class PingHost : public ToolSeams {};

TEST_F(PingHost, HostsByAddressAndByName) {
  names[QStringLiteral("3com.example")] = {ip(192, 0, 2, 7), ip(192, 0, 2, 8)};
  names[QStringLiteral("loghost")] = {ip(192, 0, 2, 9)};
  struct Case {
    const char* host;
    bool expected;
    QStringList echoes;
    QStringList lookups;
  };
  const Case cases[] = {
      {"127.0.0.1", true, {QStringLiteral("127.0.0.1 Echo This 1000")}, {}},
      {"   ", false, {}, {}},
      {"", false, {}, {}},
      // Three parts make address 0, which is never pinged.
      {"10.0.1", false, {}, {}},
      // A first label that is not a number makes a name; one that is makes an address.
      {"3com.example", true, {QStringLiteral("192.0.2.7 Echo This 1000")}, {QStringLiteral("3com.example")}},
      {"123.example", false, {}, {}},
      {"unknown.example", false, {}, {QStringLiteral("unknown.example")}},
      // Without a dot the name is resolved on the way to the echo.
      {"loghost", true, {QStringLiteral("192.0.2.9 Echo This 1000")}, {QStringLiteral("loghost")}},
      {"nohost", false, {}, {QStringLiteral("nohost")}},
  };
  for (const Case& c : cases) {
    echoes.clear();
    nameLookups.clear();
    EXPECT_EQ(dravel::PingHost(QString::fromUtf8(c.host), 1000), c.expected) << c.host;
    EXPECT_EQ(echoes, c.echoes) << c.host;
    EXPECT_EQ(nameLookups, c.lookups) << c.host;
  }
  EXPECT_EQ(boxes, QStringList());
}

TEST_F(PingHost, PingTimeFollowsOnlySuccessfulEchoes) {
  echoTime = 12;
  EXPECT_TRUE(dravel::PingHost(QStringLiteral("192.0.2.1"), 500));
  EXPECT_EQ(dravel::PingTime, 12);
  echoStatus = dravel::kEchoTimedOut;
  EXPECT_FALSE(dravel::PingHost(QStringLiteral("192.0.2.1"), 500));
  EXPECT_EQ(dravel::PingTime, 12);

  dravel::EchoReply reply;
  EXPECT_EQ(dravel::SendEcho(QStringLiteral("192.0.2.1"), reply, 500), -qint32(dravel::kEchoTimedOut));
  EXPECT_EQ(reply.Status, dravel::kEchoTimedOut);
  EXPECT_EQ(dravel::SendEcho(QStringLiteral("1.2.3.4.5"), reply, 500), -qint32(dravel::kEchoBadDestination));
}

TEST_F(PingHost, SocketLibraryThatWillNotStartFailsAfterItsBox) {
  failSocketsStart();
  EXPECT_FALSE(dravel::PingHost(QStringLiteral("127.0.0.1"), 1000));
  EXPECT_EQ(boxes.size(), 1);
  EXPECT_EQ(echoes, QStringList());
}

// The real echo, to this machine only.
TEST(SystemEcho, LoopbackAnswers) {
  const int dgram = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
  const int raw = dgram < 0 ? ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP) : -1;
  if (dgram < 0 && raw < 0) {
    GTEST_SKIP() << "this machine permits neither an ICMP datagram socket (net.ipv4.ping_group_range) "
                    "nor a raw socket (CAP_NET_RAW)";
  }
  ::close(dgram >= 0 ? dgram : raw);
  dravel::PingTime = -1;
  ASSERT_TRUE(dravel::PingHost(QStringLiteral("127.0.0.1"), 1000));
  EXPECT_GE(dravel::PingTime, 0);
  EXPECT_LT(dravel::PingTime, 1000);
}

}  // namespace
