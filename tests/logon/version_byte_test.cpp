// SPDX-License-Identifier: GPL-3.0-or-later
// The version byte of packet 0x50: the product table's, unless the chat server
// refuses it as old or invalid while BNLS names another; then the component
// connects once more with BNLS's byte and keeps it for that product.

#include "component/quorvane_private.h"
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::logon;

namespace {

constexpr quint32 kTodaysByte = 0xD3;

struct VersionByte : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  Account a;

  VersionByte() { a.bnlsVersionByte = kTodaysByte; }
  void start() {
    apply(q, a);
    q.Connect();
    events.take();
  }
  // The logon up to the chat server's verdict on the table's byte, which refuses it.
  QList<Step> refusedOnce(quint32 result) {
    return through(fullLogon(a), "0x51") + QList<Step>{feed(Sock::Bnet, statusReply(0x51, result), "refused")};
  }
  // The second connection, with BNLS's byte, from its BnetConnecting to the end of the logon.
  QList<Step> secondConnection() {
    Account retried = a;
    retried.versionByte = kTodaysByte;
    QList<Step> steps = fullLogon(retried);
    steps.erase(steps.begin(), steps.begin() + authorization(retried).size());
    return QList<Step>{closed(Sock::Bnet, "the refused connection"), event("BnetConnecting")} + steps;
  }
};

class Refused : public VersionByte, public ::testing::WithParamInterface<quint32> {};

// Old and invalid versions alike: no VersionCheck for the refused byte (a host
// that disconnects on it would end the retry), a new connection, the logon.
TEST_P(Refused, TableByteIsRetriedWithBNLSsByte) {
  start();
  net.log.clear();
  EXPECT_TRUE(play(net, events, refusedOnce(GetParam()) + secondConnection()));
  EXPECT_EQ(net.log.filter("bnet connect").size(), 2) << "the second connection, after the refused one";
  EXPECT_EQ(net.bnls().closes, 0) << "BNLS stays open for the second try";
}

INSTANTIATE_TEST_SUITE_P(Versions, Refused, ::testing::Values(0x0100u, 0x0101u));

// Once found, BNLS's byte is the one sent, for the rest of the component's
// life; another product goes back to its table's byte.
TEST_F(VersionByte, FoundByteIsKeptForThatProduct) {
  start();
  ASSERT_TRUE(play(net, events, refusedOnce(0x0100) + secondConnection()));
  q.Disconnect();
  q.Connect();
  events.take();
  Account same = a;
  same.versionByte = kTodaysByte;
  EXPECT_TRUE(play(net, events, fullLogon(same)));

  q.Disconnect();
  a.product = "PXES";
  start();
  EXPECT_TRUE(play(net, events, fullLogon(a))) << "Brood War starts again from the table";
}

// The second try is refused as well: VersionCheck as always, then LogonFailed.
TEST_F(VersionByte, SecondRefusalFailsTheLogon) {
  start();
  QList<Step> second = secondConnection();
  second = through(second, "0x51");
  second +=
      {feed(Sock::Bnet, statusReply(0x51, 0x0100)), event("VersionCheck\t3"), closed(Sock::BNLS), closed(Sock::Bnet),
       event("LogonFailed\tVersionOld\tThe chat server refused the game version as old (version byte 0xD3).")};
  EXPECT_TRUE(play(net, events, refusedOnce(0x0100) + second));
}

// When BNLS names the byte that was sent, or names none, or the refusal is not
// about the version, the logon ends as it always did, with the same bytes.
TEST_F(VersionByte, NoRetryWithoutAnotherByte) {
  struct Case {
    const char* name;
    QByteArray versionCheckReply;
    quint32 result;
    QByteArray verdict;
    QByteArray failed;
  };
  QByteArray noByte = versionCheckReply().chopped(4);
  noByte.replace(0, 2, w(quint16(noByte.size())));
  const Case cases[] = {
      {"same byte", versionCheckReply(0x51564331, 0xC5), 0x0100, "VersionCheck\t3",
       "LogonFailed\tVersionOld\tThe chat server refused the game version as old (version byte 0xC5)."},
      {"no byte named", noByte, 0x0101, "VersionCheck\t1",
       "LogonFailed\tVersionInvalid\tThe chat server refused the game version as invalid (version byte 0xC5)."},
      {"CD-key refused", versionCheckReply(0x51564331, kTodaysByte), 0x0200, "VersionCheck\t2",
       "LogonFailed\tCDKeyInvalid\tThe chat server refused the CD-key as invalid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q.Disconnect();
    start();
    QList<Step> steps = refusedOnce(c.result);
    for (Step& step : steps)
      if (step.kind == Step::Feed && step.sock == Sock::BNLS && step.bytes.at(2) == 0x1A)
        step.bytes = c.versionCheckReply;
    steps += {event(c.verdict), closed(Sock::BNLS), closed(Sock::Bnet), event(c.failed)};
    EXPECT_TRUE(play(net, events, steps));
  }
}

// A server that accepts the table's byte sees exactly the bytes it always saw,
// whatever byte BNLS names.
TEST_F(VersionByte, AcceptedTableByteKeepsTodaysBytes) {
  for (const char* product : {"RATS", "PX2D", "3RAW"}) {
    SCOPED_TRACE(product);
    q.Disconnect();
    a.product = product;
    start();
    EXPECT_TRUE(play(net, events, fullLogon(a)));
    EXPECT_EQ(net.bnet().connects, net.bnls().connects) << "one chat server connection per logon";
  }
}

}  // namespace
