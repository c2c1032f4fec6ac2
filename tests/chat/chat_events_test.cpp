// SPDX-License-Identifier: GPL-3.0-or-later
// Chat events: packet 0x0F from the server, and the same events simulated by the host.

#include "component/quorvane_private.h"
#include "kit/conversation.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <memory>

using namespace kit;

namespace {

// The fixture sets the product, connects and raises connected on the bnet socket so that fed
// frames are parsed as chat. It then clears the recorded lines so each test sees only its own
// events.
struct ChatEvents : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  ChatEvents() {
    q.setProduct("RATS");
    q.Connect();
    net.bnet().raiseConnected();
    events.lines.clear();
  }
};

struct IdRow {
  quint32 id;
  QByteArray line;
};

// Alice, flags 18, ping 345, text "TAHC hi" (a chat bot's statstring for IDs 1 and 2).
const QList<IdRow> kEveryId = {
    {0, "SomethingUnknown\tTAHC hi\tFalse"},
    {1, "UserInChannel\tAlice\t18\ta Chat bot.\t345\tCHAT\tFalse"},
    {2, "UserJoins\tAlice\t18\ta Chat bot.\t345\tCHAT\tFalse"},
    {3, "UserLeaves\tAlice\t18\tFalse"},
    {4, "WhisperFromUser\tAlice\t18\tTAHC hi\tFalse"},
    {5, "UserTalk\tAlice\t18\tTAHC hi\t345\tFalse"},
    {6, "ServerInfo\tTAHC hi\tFalse"},
    {7, "JoinedChannel\tTAHC hi\t18\tFalse"},
    {8, "SomethingUnknown\tTAHC hi\tFalse"},
    {9, "FlagsUpdate\tAlice\t18\tTAHC hi\t345\tFalse"},
    {10, "WhisperToUser\tAlice\t18\tTAHC hi\t345\tFalse"},
    {11, "SomethingUnknown\tTAHC hi\tFalse"},
    {12, "SomethingUnknown\tTAHC hi\tFalse"},
    {13, "SomethingUnknown\tTAHC hi\tFalse"},
    {14, "SomethingUnknown\tTAHC hi\tFalse"},
    {15, "SomethingUnknown\tTAHC hi\tFalse"},
    {16, "SomethingUnknown\tTAHC hi\tFalse"},
    {17, "SomethingUnknown\tTAHC hi\tFalse"},
    {18, "ServerInfo\tTAHC hi\tFalse"},
    {19, "ServerError\tTAHC hi\tFalse"},
    {20, "SomethingUnknown\tTAHC hi\tFalse"},
    {21, "SomethingUnknown\tTAHC hi\tFalse"},
    {22, "SomethingUnknown\tTAHC hi\tFalse"},
    {23, "UserEmote\tAlice\t18\tTAHC hi\tFalse"},
    {24, "SomethingUnknown\tTAHC hi\tFalse"},
    {0x7FFFFFFF, "SomethingUnknown\tTAHC hi\tFalse"},
    {0xFFFFFFFF, "SomethingUnknown\tTAHC hi\tFalse"},
};

// Every row uses the same fields, so only the ID decides the event. IDs without their own event,
// such as 0, 8, 11 to 17, 20 to 22, 24 and the largest values, become SomethingUnknown with just
// the text. Both 6 and 18 map to ServerInfo.
TEST_F(ChatEvents, EveryEventIdBecomesItsEventWholeOrByteByByte) {
  QByteArray stream;
  QByteArrayList expected;
  for (const IdRow& row : kEveryId) {
    stream += chatEventFrame(row.id, 18, 345, "Alice", "TAHC hi");
    expected.append(row.line);
  }
  // First the whole stream arrives in one feed.
  net.bnet().feed(stream);
  EXPECT_EQ(events.take(), expected);

  // Then the same bytes arrive one per feed. The parser must keep partial frames across feeds and
  // produce the identical list.
  for (char byte : stream) net.bnet().feed(QByteArray(1, byte));
  EXPECT_EQ(events.take(), expected);
}

struct StatstringRow {
  QByteArray statstring;
  QByteArray product;
  QByteArray description;
};

// A statstring shorter than a known one still yields its first four characters reversed as the
// product, with case kept, as in "stAR 0 0" becoming RAts. It yields an empty description, and an
// empty statstring leaves both the product and the description empty.
const QList<StatstringRow> kStatstrings = {
    {"", "", ""},
    {"AB", "BA", ""},
    {"stAR 0 0", "RAts", ""},
    {"RATS 1520 0 12 0 0 0 0 0 0", "STAR", "Starcraft (12 wins, with a rating of 1520 on the ladder)."},
    {"3RAW 1O3W 7", "WAR3", "Warcraft III: Reign of Chaos (Level: 7, best race: Orcs)."},
    {"PXES 0 0 3 1 0 0 0 0 0", "SEXP", "Starcraft: Brood War (spawn)  (3 wins)."},
};

// A user listed or joining carries the product in reading order and the
// description in place of the statstring, whether the server sent it or the host simulated it.
TEST_F(ChatEvents, UsersCarryProductAndDescriptionNotTheStatstring) {
  // Each row goes through four paths: server IDs 1 and 2, then simulated user and join events,
  // which must all agree.
  for (const StatstringRow& row : kStatstrings) {
    // The tail is shared by all four events: flags 7, the description, ping 90 and the product.
    const QByteArray tail = "\t7\t" + row.description + "\t90\t" + row.product;
    net.bnet().feed(chatEventFrame(1, 7, 90, "Bo", row.statstring) + chatEventFrame(2, 7, 90, "Bo", row.statstring));
    QByteArray user = "user", message = row.statstring;
    // SimulateEvent rewrites the message in place to the description. It reports the type
    // lowercased in SimulatedEvent, and its events end in True where server events end in False.
    q.SimulateEvent(3, user, message, "Bo", 7, 90);
    EXPECT_EQ(message, row.description) << row.statstring.constData();
    QByteArray join = "JOIN", message2 = row.statstring;
    q.SimulateEvent(3, join, message2, "Bo", 7, 90);
    // The expected order is the two server events, then for each simulation its SimulatedEvent
    // line followed by its user event.
    EXPECT_EQ(events.take(), (QByteArrayList{"UserInChannel\tBo" + tail + "\tFalse", "UserJoins\tBo" + tail + "\tFalse",
                                             "SimulatedEvent\t3\tuser", "UserInChannel\tBo" + tail + "\tTrue",
                                             "SimulatedEvent\t3\tjoin", "UserJoins\tBo" + tail + "\tTrue"}))
        << row.statstring.constData();
  }
}

// The what field labels the failing row in the message of the loop below.
struct ShortRow {
  const char* what;
  QByteArray payload;
  QByteArray line;
};

// Fields the payload lacks read as zero or empty. For example, "ping cut short" has only three
// ping bytes, so ping reads 0. A three-byte event ID reads as ID 0, which becomes
// SomethingUnknown.
TEST_F(ChatEvents, ShortAndUnterminatedPacketsReadMissingFieldsAsZeroOrEmpty) {
  // The head gives event ID 5, flags 1 and ping 2, followed by three zero dwords, so the name
  // starts 24 bytes into the payload.
  const QByteArray head = dw(5) + dw(1) + dw(2) + dw(0) + dw(0) + dw(0);
  const QList<ShortRow> rows = {
      {"header only", {}, "SomethingUnknown\t\tFalse"},
      {"event ID cut short", hex("05 00 00"), "SomethingUnknown\t\tFalse"},
      {"flags cut short", dw(5) + hex("07 00"), "UserTalk\t\t0\t\t0\tFalse"},
      {"ping cut short", dw(5) + dw(16) + hex("2C 01 00"), "UserTalk\t\t16\t\t0\tFalse"},
      {"no user name", dw(5) + dw(16) + dw(300) + dw(0), "UserTalk\t\t16\t\t300\tFalse"},
      {"name without terminator", head + "Bob", "UserTalk\tBob\t1\t\t2\tFalse"},
      {"text without terminator", head + nt("Bob") + "hey", "UserTalk\tBob\t1\they\t2\tFalse"},
      {"text ends at a zero byte", head + nt("Bob") + nt("a") + "b", "UserTalk\tBob\t1\ta\t2\tFalse"},
      {"listed user without statstring", dw(1) + dw(1) + dw(2) + dw(0) + dw(0) + dw(0) + "Bob",
       "UserInChannel\tBob\t1\t\t2\t\tFalse"},
  };
  // In one stream: a lone header-only frame would wait for the next byte.
  QByteArray stream;
  QByteArrayList expected;
  for (const ShortRow& row : rows) {
    stream += bnetFrame(0x0F, row.payload);
    expected.append(row.line);
  }
  net.bnet().feed(stream);
  const QByteArrayList got = events.take();
  // Checking the sizes first turns a missing or extra event into one failure instead of an
  // out-of-range index below.
  ASSERT_EQ(got.size(), expected.size());
  for (qsizetype i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << rows[i].what;
}

struct SimulateRow {
  QByteArray type;
  QByteArray lowered;
  QByteArray line;
};

// The type is lowercased in place, and the ID, here -2, passes through to SimulatedEvent
// unchanged. "whisper" and an empty type match no event and raise SomethingUnknown with the text
// only.
TEST(SimulateEvent, EachTypeRaisesSimulatedEventThenItsEventWithTheFlagSet) {
  const QList<SimulateRow> rows = {
      {"talk", "talk", "UserTalk\tAnn\t2\tTAHC x\t30\tTrue"},
      {"TALK", "talk", "UserTalk\tAnn\t2\tTAHC x\t30\tTrue"},
      {"leave", "leave", "UserLeaves\tAnn\t2\tTrue"},
      {"WhisperFrom", "whisperfrom", "WhisperFromUser\tAnn\t2\tTAHC x\tTrue"},
      {"channel", "channel", "JoinedChannel\tTAHC x\t2\tTrue"},
      {"flags", "flags", "FlagsUpdate\tAnn\t2\tTAHC x\t30\tTrue"},
      {"whisperto", "whisperto", "WhisperToUser\tAnn\t2\tTAHC x\t30\tTrue"},
      {"info", "info", "ServerInfo\tTAHC x\tTrue"},
      {"ERROR", "error", "ServerError\tTAHC x\tTrue"},
      {"emote", "emote", "UserEmote\tAnn\t2\tTAHC x\tTrue"},
      {"whisper", "whisper", "SomethingUnknown\tTAHC x\tTrue"},
      {"", "", "SomethingUnknown\tTAHC x\tTrue"},
  };
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  for (const SimulateRow& row : rows) {
    QByteArray type = row.type, message = "TAHC x";
    q.SimulateEvent(-2, type, message, "Ann", 2, 30);
    EXPECT_EQ(type, row.lowered);
    EXPECT_EQ(message, "TAHC x") << "only user and join replace the message";
    EXPECT_EQ(events.take(), (QByteArrayList{"SimulatedEvent\t-2\t" + row.lowered, row.line})) << row.type.constData();
  }
  // net.log records socket activity, and the component here never even connected.
  EXPECT_TRUE(net.log.isEmpty()) << "simulating touches no socket";
}

// Without name, flags and ping, UserTalk carries an empty name and zeros.
TEST(SimulateEvent, OmittedUserFlagsAndPingAreEmptyAndZero) {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  QByteArray type = "talk", message = "hello";
  q.SimulateEvent(0, type, message);
  EXPECT_EQ(events.lines, (QByteArrayList{"SimulatedEvent\t0\ttalk", "UserTalk\t\t0\thello\t0\tTrue"}));
}

// Holding a shared_ptr to the old parser keeps it alive after the reconnect, so it can still be
// driven directly. Its events must not reach the host.
TEST_F(ChatEvents, EventsOfAReplacedParserNoLongerArrive) {
  const std::shared_ptr<quorvane::bnetchat> old = quorvane::sessionOf(q).chatbot;
  q.Disconnect();
  q.Connect();
  ASSERT_NE(quorvane::sessionOf(q).chatbot, old);
  events.lines.clear();
  old->DispatchMessage(chatEventFrame(5, 0, 0, "Old", "stale"));
  // raiseConnected comes after the clear, so BnetConnected is the first recorded line.
  net.bnet().raiseConnected();
  net.bnet().feed(chatEventFrame(5, 0, 0, "New", "fresh"));
  EXPECT_EQ(events.lines, (QByteArrayList{"BnetConnected", "UserTalk\tNew\t0\tfresh\t0\tFalse"}));
}

// The client reconnects by calling Disconnect and Connect; doing so from a chat
// event replaces the parser that is raising it, and the bytes still waiting are
// dropped with the old connection.
TEST_F(ChatEvents, HostMayReconnectFromInsideAChatEvent) {
  int reconnects = 0;
  QObject::connect(&q, &Quorvane::UserTalk, &q, [&] {
    // The post-increment returns 0 only the first time, so only the first UserTalk reconnects.
    if (reconnects++) return;
    q.Disconnect();
    q.Connect();
  });
  net.bnet().feed(chatEventFrame(5, 0, 0, "A", "one") + chatEventFrame(5, 0, 0, "A", "two"));
  // "two" was waiting in the old connection's buffer and is dropped, and Connect raises
  // BNLSConnecting.
  EXPECT_EQ(events.take(), (QByteArrayList{"UserTalk\tA\t0\tone\t0\tFalse", "BNLSConnecting"}));
  net.bnet().raiseConnected();
  events.lines.clear();
  net.bnet().feed(chatEventFrame(5, 0, 0, "A", "three"));
  EXPECT_EQ(events.lines, QByteArrayList{"UserTalk\tA\t0\tthree\t0\tFalse"});
}

// A host may destroy the component from any chat event; nothing after that
// may touch it (the sanitizer build catches a use after free).
TEST(ChatEventHost, MayDestroyTheComponentFromAnEvent) {
  // Both the simulated path and the server path must stop touching the component once the handler
  // destroys it.
  for (const bool simulated : {false, true}) {
    FakeNet net;
    auto q = std::make_unique<Quorvane>(net.factory());
    q->Connect();
    net.bnet().raiseConnected();
    int heard = 0;
    QObject::connect(q.get(), &Quorvane::SimulatedEvent, q.get(), [&] { ++heard; });
    QObject::connect(q.get(), &Quorvane::UserJoins, q.get(), [&] {
      ++heard;
      // reset destroys the component from inside its own signal.
      q.reset();
    });
    if (simulated) {
      QByteArray type = "join", message = "RATS 0 0 0 0 0 0 0 0 0";
      q->SimulateEvent(1, type, message, "A");
      // The simulated path raises SimulatedEvent and then UserJoins, in which the handler destroys
      // the component.
      EXPECT_EQ(heard, 2);
    } else {
      net.bnet().feed(chatEventFrame(2, 0, 0, "A", "") + chatEventFrame(2, 0, 0, "B", ""));
      // The "B" frame must never be dispatched after destruction, so only one event is heard.
      EXPECT_EQ(heard, 1);
    }
    EXPECT_EQ(q, nullptr);
  }
}

}  // namespace
