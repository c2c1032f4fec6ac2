// SPDX-License-Identifier: GPL-3.0-or-later
// The keeper's rules through the real component against the simulated chat
// server, its send queue on: a phrase said, a product seen, a user talking too
// fast (warned, then kicked), and a crowd removed for its product while the
// flood rules stand, with no flood warning for the bot itself. The component,
// the keeper and the server share one clock the test moves.

#include "channel_on_server.h"

#include <vector>

using namespace simulation;

namespace {

constexpr const char* kStarcraft = "RATS 0 0 0 0 0 0 0 0 RATS";
constexpr const char* kOldWarcraft = "NB2W 0 0 0 0 0 0 0 0 NB2W";

keeper::Rule MakeRule(keeper::Rule::Kind kind, QByteArray text, qint64 limit = 0, qint64 window = 0,
                      QByteArray reason = {}) {
  keeper::Rule rule;
  rule.What = kind;
  rule.Text = std::move(text);
  rule.Limit = limit;
  rule.Window = window;
  rule.Reason = std::move(reason);
  rule.AddedBy = "test";
  return rule;
}

struct RuledChannel : ChannelOnServer {
  explicit RuledChannel(std::vector<keeper::Rule> rules)
      : ChannelOnServer(true, [&](keeper::UsersStore& store, qint64) {
          QString error;
          for (keeper::Rule& rule : rules) EXPECT_TRUE(store.PutRule(&rule, &error)) << error.toStdString();
        }) {}

  void connect() {
    q.Connect();
    ASSERT_TRUE(waitUntil([&] { return keeper->Operator(); }, 10000));
    ASSERT_TRUE(settle());
  }
  void joins(const QByteArray& name, const char* statstring) {
    const int before = joinsSeen;
    ASSERT_TRUE(server.userJoins("Keep", {name, 0, 30, statstring}));
    ASSERT_TRUE(waitUntil([&] { return joinsSeen == before + 1; }));
  }
  void talks(const QByteArray& name, const QByteArray& text) {
    const int before = linesSeen;
    server.userTalks("Keep", name, text);
    ASSERT_TRUE(waitUntil([&] { return linesSeen == before + 1; }));
  }
};

TEST(RulesOnTheServer, PhraseProductAndFloodRemoveUsers) {
  using K = keeper::Rule::Kind;
  RuledChannel ruled({MakeRule(K::Phrase, "free gold", 0, 0, "Spam"), MakeRule(K::Product, "W2BN", 0, 0, "Old"),
                      MakeRule(K::Flood, "talk", 3, 10)});
  ruled.connect();

  ruled.joins("Seller", kStarcraft);
  ruled.talks("Seller", "get FREE GOLD at my shop");
  ruled.joins("Oldie", kOldWarcraft);
  ruled.joins("Chatty", kStarcraft);
  for (int i = 0; i < 4; ++i) ruled.talks("Chatty", "hello " + QByteArray::number(i));
  ruled.runUntil(ruled.now + 30'000);
  EXPECT_FALSE(ruled.server.isInChannel("Keep", "Seller"));
  EXPECT_TRUE(ruled.server.isBanned("Keep", "Oldie"));
  EXPECT_TRUE(ruled.server.isInChannel("Keep", "Chatty")) << "warned first";
  EXPECT_TRUE(ruled.handedOver.contains("/w Chatty You are talking too fast: slow down or be kicked."));
  // The test's clock outran the voice's lease; the adapter's heartbeat renews it.
  ASSERT_TRUE(waitUntil([&] { return ruled.keeper->Speaking(); }, 10000));
  for (int i = 0; i < 4; ++i) ruled.talks("Chatty", "again " + QByteArray::number(i));
  ruled.runUntil(ruled.now + 1'000);
  EXPECT_FALSE(ruled.server.isInChannel("Keep", "Chatty")) << "kicked after the warning";
  EXPECT_TRUE(ruled.handedOver.contains("/kick Chatty Flooding"));

  EXPECT_TRUE(ruled.handedOver.contains("/kick Seller Spam"));
  EXPECT_TRUE(ruled.handedOver.contains("/ban Oldie Old"));
  EXPECT_EQ(ruled.server.warnings(), 0);
}

// Fifty users of a product kept out join within ten seconds; the bot's fifty
// removals, and the leaves they cause, warn nobody: not the server's flood
// counting, not the keeper's flood rules.
TEST(RulesOnTheServer, TheBotRemovingFiftyUsersIsNoFlood) {
  using K = keeper::Rule::Kind;
  RuledChannel ruled({MakeRule(K::Product, "W2BN", 0, 0, "Old"), MakeRule(K::Flood, "talk", 3, 10),
                      MakeRule(K::Flood, "join", 2, 10)});
  ruled.connect();
  const qint64 start = ruled.now;
  for (int i = 0; i < 50; ++i) {
    ruled.runUntil(start + i * 200);
    ruled.joins("Old" + QByteArray::number(i), kOldWarcraft);
  }
  ruled.runUntil(start + 3'600'000);

  EXPECT_EQ(ruled.server.usersIn("Keep"), QByteArrayList{"Warden"});
  EXPECT_EQ(ruled.server.warnings(), 0);
  EXPECT_EQ(ruled.server.quotaDisconnects(), 0);
  EXPECT_EQ(std::count_if(ruled.handedOver.begin(), ruled.handedOver.end(), isRemoval), 50);
  for (const QByteArray& line : ruled.handedOver) EXPECT_FALSE(line.startsWith("/w ")) << line.constData();
  for (const keeper::Notice& notice : ruled.notices) {
    EXPECT_FALSE(notice.What.startsWith("warned")) << notice.For.constData() << ": " << notice.What.constData();
  }
}

}  // namespace
