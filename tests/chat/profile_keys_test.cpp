// Profile keys: reading (packet 0x26 and its reply) and writing (packet 0x27).

#include "wire/tick_count.h"
#include "wire/byte_functions.h"
#include "kit/conversation.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <memory>

using namespace kit;

namespace {

const QList<QByteArray> kProfile = {"profile\\sex", "profile\\location", "profile\\description"};

struct ProfileKeys : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  ProfileKeys() {
    q.setProduct("RATS");
    net.bnet().raiseConnected();
    net.bnet().takeWritten();
    events.lines.clear();
  }
  void reply(const QByteArray& values) { net.bnet().feed(bnetFrame(0x26, dw(1) + dw(3) + dw(77) + values)); }
};

TEST_F(ProfileKeys, RequestCarriesTheTickCountAndTheNamesAndTheReplyReturnsEachInOrder) {
  const quint32 before = quorvane::tickCount();
  q.RequestKey("Some Account", kProfile);
  const quint32 after = quorvane::tickCount();
  const QByteArray sent = net.bnet().takeWritten();
  const auto requestId = static_cast<quint32>(quorvane::dwordAt(sent, 12));
  EXPECT_GE(requestId, before);
  EXPECT_LE(requestId, after);
  EXPECT_EQ(sent, bnetFrame(0x26, dw(1) + dw(3) + dw(requestId) + nt("Some Account") + nt("profile\\sex") +
                                      nt("profile\\location") + nt("profile\\description")));

  reply(nt("male") + nt("") + nt("hello\r\nthere"));
  EXPECT_EQ(events.take(), (QByteArrayList{"KeyReturn\tprofile\\x5Csex\tmale", "KeyReturn\tprofile\\x5Clocation\t",
                                           "KeyReturn\tprofile\\x5Cdescription\thello\\x0D\\x0Athere"}));
  reply(nt("again") + nt("") + nt(""));
  EXPECT_TRUE(events.lines.isEmpty()) << "a second reply finds nothing waiting";
}

struct ReplyRow {
  const char* what;
  QByteArray values;
  QByteArrayList returned;
};

TEST_F(ProfileKeys, EachWaitingNameWithAValueIsReturnedOnce) {
  const QList<ReplyRow> rows = {
      {"three values", nt("a") + nt("b") + nt("c"), {"s\ta", "l\tb", "d\tc"}},
      {"more values than names", nt("a") + nt("b") + nt("c") + nt("d"), {"s\ta", "l\tb", "d\tc"}},
      {"three empty values", nt("") + nt("") + nt(""), {"s\t", "l\t", "d\t"}},
      {"two values", nt("a") + nt("b"), {"s\ta", "l\tb"}},
      {"last value unterminated", nt("a") + nt("b") + "c", {"s\ta", "l\tb", "d\tc"}},
      {"no values", {}, {}},
  };
  for (const ReplyRow& row : rows) {
    q.RequestKey("acct", {"s", "l", "d"});
    reply(row.values);
    QByteArrayList expected;
    for (const QByteArray& r : row.returned) expected.append("KeyReturn\t" + r);
    EXPECT_EQ(events.take(), expected) << row.what;
    reply(nt("x"));
    EXPECT_TRUE(events.take().isEmpty()) << row.what << ": nothing may stay waiting";
  }
}

TEST_F(ProfileKeys, ReplyWithoutARequestRaisesNothing) {
  reply(nt("a") + nt("b") + nt("c"));
  EXPECT_TRUE(events.lines.isEmpty());
}

TEST_F(ProfileKeys, TheLastRequestsNamesPairWithTheReply) {
  q.RequestKey("one", {"first"});
  q.RequestKey("two", {"second\\a", "second\\b"});
  reply(nt("A") + nt("B"));
  EXPECT_EQ(events.lines, (QByteArrayList{"KeyReturn\tsecond\\x5Ca\tA", "KeyReturn\tsecond\\x5Cb\tB"}));
}

TEST_F(ProfileKeys, RequestWhileDisconnectedSendsNothingButKeepsTheNames) {
  net.bnet().raiseClosedByPeer();
  q.RequestKey("acct", {"k"});
  EXPECT_TRUE(net.bnet().written.isEmpty());
  net.bnet().raiseConnected();
  events.lines.clear();
  reply(nt("v"));
  EXPECT_EQ(events.lines, QByteArrayList{"KeyReturn\tk\tv"});
}

TEST_F(ProfileKeys, AskingAgainFromAKeyReturnKeepsTheNewNamesWaiting) {
  bool askedAgain = false;
  QObject::connect(&q, &Quorvane::KeyReturn, &q, [&] {
    if (askedAgain) return;
    askedAgain = true;
    q.RequestKey("other", {"next"});
  });
  q.RequestKey("acct", {"a", "b"});
  reply(nt("1") + nt("2"));
  reply(nt("3"));
  EXPECT_EQ(events.lines, (QByteArrayList{"KeyReturn\ta\t1", "KeyReturn\tb\t2", "KeyReturn\tnext\t3"}));
}

TEST(ProfileKeyHost, MayDestroyTheComponentFromAKeyReturn) {
  FakeNet net;
  auto q = std::make_unique<Quorvane>(net.factory());
  net.bnet().raiseConnected();
  int returned = 0;
  QObject::connect(q.get(), &Quorvane::KeyReturn, q.get(), [&] {
    ++returned;
    q.reset();
  });
  q->RequestKey("acct", kProfile);
  net.bnet().feed(bnetFrame(0x26, dw(1) + dw(3) + dw(0) + nt("a") + nt("b") + nt("c")) + bnetFrame(0x26, nt("d")));
  EXPECT_EQ(returned, 1);
}

struct WriteRow {
  QList<QByteArray> args;
  QByteArray payload;  // empty: nothing is sent
};

// Only complete name/value pairs go out: names first, then their values; an
// argument without its partner is left out, and with no pair nothing is sent.
TEST_F(ProfileKeys, WriteSendsTheCompletePairsNamesThenValues) {
  const QByteArray head = dw(1);
  const QList<WriteRow> rows = {
      {{}, {}},
      {{"profile\\sex"}, {}},
      {{"profile\\sex", "female"}, head + dw(1) + nt("me") + nt("profile\\sex") + nt("female")},
      {{"n1", "n2", "v1"}, head + dw(1) + nt("me") + nt("n1") + nt("n2")},
      {{"n1", "n2", "v1", "v2"}, head + dw(2) + nt("me") + nt("n1") + nt("n2") + nt("v1") + nt("v2")},
      {{"n1", "n2", "v1", "v2", "x"}, head + dw(2) + nt("me") + nt("n1") + nt("n2") + nt("v1") + nt("v2")},
      {{"a", "b", "c", "d", "e", "f", "g"},
       head + dw(3) + nt("me") + nt("a") + nt("b") + nt("c") + nt("d") + nt("e") + nt("f")},
      {{"profile\\description", ""}, head + dw(1) + nt("me") + nt("profile\\description") + nt("")},
  };
  for (const WriteRow& row : rows) {
    q.WriteKey("me", row.args);
    const QByteArray expected = row.payload.isEmpty() ? QByteArray() : bnetFrame(0x27, row.payload);
    EXPECT_EQ(net.bnet().takeWritten(), expected) << row.args.size() << " arguments";
  }
  EXPECT_TRUE(events.lines.isEmpty());
}

}  // namespace
