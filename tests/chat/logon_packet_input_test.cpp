// SPDX-License-Identifier: GPL-3.0-or-later
// Battle.net packets of the logon as the server may really send them: the
// entry into chat, listings, and packets cut short.

#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::logon;

namespace {

struct BattleNetInput : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};

  BattleNetInput() { connectToTheChatServer(); }
  // A logon up to the chat server's first reply.
  void connectToTheChatServer() {
    Account a;
    a.homeChannel = "";
    apply(q, a);
    q.Disconnect();
    net.log.clear();
    events.take();
    q.Connect();
    EXPECT_TRUE(play(net, events, authorization(a) + versionCheck(a).mid(0, 3)));
    events.take();
    net.bnet().takeWritten();
    net.bnls().takeWritten();
  }
};

TEST_F(BattleNetInput, EnterChatReplyNamesTheBotThenJoinsEvenAnEmptyHomeChannel) {
  net.bnet().feed(enterChatReply("alpha#2", "PX2D", "alpha"));
  EXPECT_EQ(events.take(), QByteArrayList{"LoggedOnAs\talpha#2\talpha\tPX2D"});
  EXPECT_EQ(net.bnet().takeWritten(), bnetFrame(0x0E, nt("/join ")));
  net.bnet().feed(bnetFrame(0x0A, "alpha"));  // cut short: missing strings read empty
  EXPECT_EQ(events.take(), QByteArrayList{"LoggedOnAs\talpha\t\t"});
}

TEST_F(BattleNetInput, ChannelListRaisesEachNameBeforeTheEmptyOne) {
  struct {
    QByteArray payload;
    QByteArrayList events;
  } cases[] = {
      {nt("Public Chat 1") + nt("Op Test") + nt(""), {"ChannelList\tPublic Chat 1", "ChannelList\tOp Test"}},
      {nt(""), {}},
      {"", {}},
      {"no end", {}},
  };
  for (const auto& c : cases) {
    net.bnet().feed(bnetFrame(0x0B, c.payload));
    EXPECT_EQ(events.take(), c.events) << c.payload.toStdString();
  }
}

TEST_F(BattleNetInput, AdBannerGivesFileAndLink) {
  net.bnet().feed(bnetFrame(0x15, dw(1) + dw(2) + QByteArray(8, '\0') + nt("ad.pcx") + nt("http://x.example/")));
  net.bnet().feed(bnetFrame(0x15, dw(1)));
  EXPECT_EQ(events.take(), (QByteArrayList{"AdBanner\tad.pcx\thttp://x.example/", "AdBanner\t\t"}));
}

struct CutCase {
  const char* name;
  QByteArray packet;
  qsizetype shortestUsable;
  bool logonReply = true;  // one the logon cannot go on without
};

class CutPacket : public BattleNetInput, public ::testing::WithParamInterface<CutCase> {};

// A packet cut short before the fields its handler needs sends nothing on.
// A logon reply cut short ends the logon under way at once (BNLS closes, then
// Battle.net, and LogonFailed says so); once no logon is under way it raises
// nothing. The shortest packet that holds the fields does act.
TEST_P(CutPacket, ActsOnlyWhenItsFieldsAreWhole) {
  const QByteArray& full = GetParam().packet;
  auto cutTo = [&](qsizetype n) { return full.left(n).replace(2, 2, w(quint16(n))); };
  net.log.clear();
  QByteArrayList raised;
  for (qsizetype n = 4; n < GetParam().shortestUsable; ++n) {
    net.bnet().feed(cutTo(n));
    raised += events.take();
    EXPECT_EQ(net.bnet().takeWritten(), QByteArray()) << "cut to " << n;
    EXPECT_EQ(net.bnls().takeWritten(), QByteArray()) << "cut to " << n;
    EXPECT_EQ(net.realm().connects, 0) << "cut to " << n;
  }
  if (GetParam().logonReply) {
    ASSERT_EQ(raised.size(), 1) << raised.join('\n').toStdString();
    EXPECT_TRUE(raised[0].startsWith("LogonFailed\tUnexpectedReply\tThe chat server ")) << raised[0].toStdString();
    EXPECT_EQ(net.log, (QStringList{"bnls close", "bnet close"}));
  } else {
    EXPECT_EQ(raised, QByteArrayList{});
    EXPECT_EQ(net.log, QStringList{});
  }
  if (GetParam().logonReply) connectToTheChatServer();  // the cut replies ended the last logon
  net.bnet().feed(cutTo(GetParam().shortestUsable));
  EXPECT_FALSE(events.lines.isEmpty() && net.bnet().written.isEmpty() && net.bnls().written.isEmpty() &&
               net.realm().connects == 0)
      << "the shortest whole packet acts";
}

INSTANTIATE_TEST_SUITE_P(Packets, CutPacket,
                         ::testing::Values(CutCase{"Ping", bnetFrame(0x25, dw(7)), 8, false},
                                           CutCase{"AuthInfo", authInfo(Account{}), authInfo(Account{}).size()},
                                           CutCase{"AuthCheck", statusReply(0x51, 0), 8},
                                           CutCase{"LogonResponse", statusReply(0x3A, 0), 8},
                                           CutCase{"Warcraft3Logon", bnetFrame(0x53, dw(0) + QByteArray(64, 'S')), 72},
                                           CutCase{"Warcraft3Creation", statusReply(0x52, 0), 8},
                                           CutCase{"Warcraft3Proof", statusReply(0x54, 0), 8},
                                           CutCase{"RealmLogon", realmLogonReply(Account{}), 77, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every other logon packet acts on what it holds; cut anywhere, it must
// neither crash nor read past its end (the sanitizers watch).
TEST_F(BattleNetInput, EveryPacketCutAnywhereIsSafe) {
  Account a;
  const QByteArray packets[] = {enterChatReply("alpha", "RATS", "alpha"),
                                bnetFrame(0x0B, nt("a") + nt("")),
                                bnetFrame(0x15, QByteArray(16, '\1') + nt("f") + nt("l")),
                                statusReply(0x31, 1),
                                statusReply(0x2A, 0),
                                bnetFrame(0x34, dw(0) + dw(1) + nt("Realm")),
                                bnetFrame(0x0F, dw(5) + dw(0) + dw(0) + dw(0) + dw(0) + dw(0) + nt("u") + nt("t")),
                                bnetFrame(0x26, dw(1) + dw(1) + dw(0) + nt("v")),
                                authInfo(a),
                                realmLogonReply(a)};
  for (const QByteArray& full : packets)
    for (qsizetype n = 4; n <= full.size(); ++n) net.bnet().feed(full.left(n).replace(2, 2, w(quint16(n))));
  SUCCEED();
}

}  // namespace
