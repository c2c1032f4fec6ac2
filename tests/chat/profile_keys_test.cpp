// SPDX-License-Identifier: GPL-3.0-or-later
// Profile keys: reading (packet 0x26 and its reply) and writing (packet 0x27).

#include "wire/tick_count.h"
#include "chat/profile_requests.h"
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
  // The ID of each request sent since the last look, in order.
  QList<quint32> sentIds() {
    QList<quint32> ids;
    const QByteArray sent = net.bnet().takeWritten();
    for (qsizetype at = 0; at + 16 <= sent.size(); at += quorvane::wordAt(sent, at + 2))
      if (sent[at + 1] == '\x26') ids.append(static_cast<quint32>(quorvane::dwordAt(sent, at + 12)));
    return ids;
  }
  void answer(quint32 id, const QByteArray& values) {
    net.bnet().feed(bnetFrame(0x26, dw(1) + dw(3) + dw(id) + values));
  }
  // The answer to the last request sent.
  void reply(const QByteArray& values) {
    const QList<quint32> ids = sentIds();
    if (!ids.isEmpty()) lastId = ids.last();
    answer(lastId, values);
  }
  quint32 lastId = 0;
};

TEST_F(ProfileKeys, RequestCarriesTheTickCountAndTheNamesAndTheReplyReturnsEachInOrder) {
  const quint32 before = quorvane::tickCount();
  q.RequestKey("Some Account", kProfile);
  const quint32 after = quorvane::tickCount();
  const QByteArray sent = net.bnet().takeWritten();
  const auto requestId = static_cast<quint32>(quorvane::dwordAt(sent, 12));
  lastId = requestId;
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

// Requests made within one millisecond still go out under IDs of their own,
// and each answer raises the names of the request whose ID it echoes: Bob's
// values are never shown as Carol's, and Carol's answer is not lost. An answer
// under an ID no request waits for is not ours.
TEST_F(ProfileKeys, EachAnswerGoesToTheRequestItEchoes) {
  for (int i = 0; i < 3; ++i) q.RequestKey(i == 1 ? "Carol" : "Bob", {"who" + QByteArray::number(i)});
  const QList<quint32> ids = sentIds();
  ASSERT_EQ(ids.size(), 3);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_NE(ids[1], ids[2]);
  EXPECT_NE(ids[0], ids[2]);

  answer(ids[2] + 1000, nt("stranger"));
  EXPECT_TRUE(events.take().isEmpty()) << "an ID no request waits under";
  answer(ids[0], nt("bob"));
  answer(ids[1], nt("carol"));
  answer(ids[1], nt("carol again"));
  answer(ids[2], nt("bob 2"));
  EXPECT_EQ(events.take(),
            (QByteArrayList{"KeyReturn\twho0\tbob", "KeyReturn\twho1\tcarol", "KeyReturn\twho2\tbob 2"}));
  answer(ids[0], nt("late"));
  EXPECT_TRUE(events.take().isEmpty()) << "each request is answered once";
}

// The IDs are the tick count, as they always were, but rise past any already
// given, and wrap at 32 bits; a server that answers nothing keeps a bounded list.
TEST(ProfileRequestIds, TickCountUnlessTakenThenTheNext) {
  quorvane::ProfileRequests r;
  const struct {
    quint32 tick;
    quint32 id;
  } rows[] = {{1000, 1000},
              {1000, 1001},
              {1000, 1002},
              {1001, 1003},
              {5000, 5000},
              {0x7FFFFFFF, 0x7FFFFFFF},
              {0xFFFFFFFE, 0xFFFFFFFE},
              {0xFFFFFFFE, 0xFFFFFFFF},
              {0xFFFFFFFE, 0},
              {3, 3}};
  for (const auto& row : rows) EXPECT_EQ(r.newId(row.tick), row.id) << row.tick;

  for (quint32 i = 0; i < quorvane::ProfileRequests::kMaxWaiting + 10; ++i) r.add(i, {"k"});
  EXPECT_EQ(r.waiting(), quorvane::ProfileRequests::kMaxWaiting);
  EXPECT_FALSE(r.take(0)) << "the oldest went first";
  EXPECT_TRUE(r.take(quorvane::ProfileRequests::kMaxWaiting + 9));
}

// A request that cannot go out waits for nothing: an answer on the next
// connection is not paired with it.
TEST_F(ProfileKeys, RequestWhileDisconnectedSendsNothingAndWaitsForNothing) {
  net.bnet().raiseClosedByPeer();
  q.RequestKey("acct", {"k"});
  EXPECT_TRUE(net.bnet().written.isEmpty());
  net.bnet().raiseConnected();
  events.lines.clear();
  for (quint32 id : {0u, quorvane::tickCount()}) answer(id, nt("v"));
  EXPECT_TRUE(events.lines.isEmpty());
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
  const QByteArray id = net.bnet().sends.last().mid(12, 4);
  net.bnet().feed(bnetFrame(0x26, dw(1) + dw(3) + id + nt("a") + nt("b") + nt("c")) +
                  bnetFrame(0x26, dw(1) + dw(3) + id + nt("d")));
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
