// SPDX-License-Identifier: GPL-3.0-or-later
// A keeper wired to a component with its send queue on, against the simulated
// chat server counting as the open-source server does: a crowd of shitlisted
// users joining at once is removed, every one, ahead of the chat lines waiting,
// without a flood warning or a disconnection, with either operator status.
// The component, the keeper and the server share one clock that the test moves
// to each time the queue is due, so minutes of removals take no minutes.

#include "channel_on_server.h"

#include <ostream>

using namespace simulation;

namespace {

// A shitlist pattern that the crowd's names match.
struct KeptChannel : ChannelOnServer {
  explicit KeptChannel(bool fullOperator)
      : ChannelOnServer(fullOperator, [](keeper::UsersStore& store, qint64 now) {
          QString error;
          EXPECT_TRUE(store.PutEntry({"pest*", 0, false, true, "go away", "test", now}, &error));
        }) {}
};

struct Status {
  const char* name;
  bool fullOperator;
  const char* removal;  // how the users leave
};
void PrintTo(const Status& status, std::ostream* os) { *os << status.name; }

class KeepingAChannel : public ::testing::TestWithParam<Status> {};

TEST_P(KeepingAChannel, FiftyShitlistedUsersJoiningWithinTenSecondsAreAllRemovedBeforeTheWaitingChat) {
  KeptChannel kept(GetParam().fullOperator);
  kept.q.Connect();
  ASSERT_TRUE(waitUntil([&] { return kept.keeper->Operator(); }, 10000));
  ASSERT_TRUE(kept.settle());

  QByteArrayList chat;
  for (int i = 0; i < 10; ++i) chat.append("chat line " + QByteArray::number(i) + ", waiting behind the removals");
  for (const QByteArray& line : chat) kept.q.Send(line);
  const qint64 start = kept.now;
  for (int i = 0; i < 50; ++i) {
    kept.runUntil(start + i * 200);
    const QByteArray name = "Pest" + QByteArray::number(i);
    ASSERT_TRUE(kept.server.userJoins("Keep", {name, 0, 30, "RATS 0 0 0 0 0 0 0 0 RATS"}));
    ASSERT_TRUE(waitUntil([&] { return kept.joinsSeen == i + 1; }));
  }
  kept.runUntil(start + 3'600'000);

  EXPECT_EQ(kept.server.usersIn("Keep"), QByteArrayList{"Warden"});
  EXPECT_EQ(kept.server.warnings(), 0);
  EXPECT_EQ(kept.server.quotaDisconnects(), 0);
  EXPECT_EQ(kept.disconnects, 0);
  EXPECT_TRUE(kept.q.Connected());

  // The ten chat lines were waiting when the first user came (the logon's
  // "/join" had spent the credits): every removal leaves before any of them,
  // and then each of them arrives, once, in order.
  QByteArrayList said;
  qsizetype lastRemoval = -1;
  qsizetype firstChat = -1;
  int removals = 0;
  int removedBy = 0;
  for (qsizetype i = 0; i < kept.server.lines().size(); ++i) {
    const SimServer::Line& line = kept.server.lines()[i];
    EXPECT_TRUE(line.said) << line.text.toStdString();
    if (isRemoval(line.text)) {
      lastRemoval = i;
      ++removals;
      removedBy += line.text.startsWith(GetParam().removal);
    } else if (!line.text.startsWith("/join")) {
      if (firstChat < 0) firstChat = i;
      said.append(line.text);
    }
  }
  EXPECT_EQ(said, chat);
  EXPECT_GE(removedBy, 50);
  EXPECT_GT(firstChat, lastRemoval);
  const qint64 took = kept.server.lines()[lastRemoval].at - start;
  RecordProperty("removals", removals);
  RecordProperty("last_removal_ms", QByteArray::number(took).toStdString());
}

// The keeper acts on what the server says, not on events the host makes up;
// the owner's commands come through the adapter and are not sent as typed.
TEST(KeeperAdapter, IgnoresSimulatedEventsAndTakesTheOwnersCommands) {
  KeptChannel kept(true);
  kept.q.Connect();
  ASSERT_TRUE(waitUntil([&] { return kept.keeper->Operator(); }, 10000));
  QList<keeper::Notice> notices;
  QObject::connect(kept.adapter.get(), &keeper::KeeperAdapter::KeeperNotice,
                   [&](const keeper::Notice& notice) { notices.append(notice); });

  QByteArray type = "join";
  QByteArray statstring = "RATS 0 0 0 0 0 0 0 0 RATS";
  kept.q.SimulateEvent(0, type, statstring, "PestMadeUp");
  EXPECT_TRUE(kept.d.session.sendQueue.isEmpty());
  EXPECT_TRUE(notices.isEmpty());

  ASSERT_TRUE(kept.server.userJoins("Keep", {"Guest", 0, 30, "RATS 0 0 0 0 0 0 0 0 RATS"}));
  ASSERT_TRUE(waitUntil([&] { return kept.joinsSeen == 2; }));  // the made-up join counted too
  EXPECT_TRUE(kept.adapter->OwnerLine(".kick guest too loud"));
  EXPECT_FALSE(kept.adapter->OwnerLine("hello, channel"));
  ASSERT_FALSE(notices.isEmpty());
  EXPECT_EQ(notices[0].kind, keeper::Notice::Kind::Done);
  EXPECT_EQ(notices[0].from, keeper::Notice::From::Owner);
  EXPECT_EQ(notices[0].For, "Guest");  // as the channel shows the name
  kept.runUntil(kept.now + 60'000);
  EXPECT_EQ(kept.server.usersIn("Keep"), QByteArrayList{"Warden"});
  EXPECT_EQ(kept.handedOver, QByteArrayList{"/kick Guest too loud"});
}

INSTANTIATE_TEST_SUITE_P(Status, KeepingAChannel,
                         ::testing::Values(Status{"FullOperatorBans", true, "/ban "},
                                           Status{"TemporaryOperatorKicksWhereTheBanIsRefused", false, "/kick "}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
