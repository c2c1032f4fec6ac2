// SPDX-License-Identifier: GPL-3.0-or-later
// Keepers sharing a users database: each acts at once on a change made
// elsewhere, and of the bots in one channel only one speaks (answers, removes,
// greets), preferring one with operator status and handing over when it leaves.

#include "keeper/keeper.h"
#include "keeper/sqlite_users_store.h"
#include "keeper/store_access.h"
#include "keeper/threaded_store_access.h"

#include "kit/printers.h"
#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

using keeper::Action;
using keeper::Keeper;
using keeper::Output;
using keeper::SqliteUsersStore;
using keeper::ThreadedStoreAccess;
using Mode = SqliteUsersStore::OpenMode;

namespace {

constexpr qint32 kOp = Keeper::kOperatorFlag;
const QByteArray kChannel = "Op Room";

// One bot's keeper, on the store every bot shares (one connection) or on a
// connection of its own (as a bot in another process is).
struct Bot {
  Bot(ThreadedStoreAccess* shared, const QString& path, QByteArray botName, const qint64* clock)
      : own(shared ? nullptr : std::make_unique<ThreadedStoreAccess>(path, Mode::ExistingOnly)),
        access(shared ? *shared : *own),
        share(access.Share()),
        keeper(*share, {".", "Hello %user"}, [clock] { return *clock; }),
        name(std::move(botName)) {
    keeper.SetLaterOutputs([this](Output out) { Take(std::move(out)); });
  }
  void Take(Output out) {
    for (Action& a : out.Actions) actions.push_back(std::move(a));
    for (keeper::Notice& n : out.Notices) notices.push_back(std::move(n));
  }
  int Count(Action::Kind kind) const {
    return int(std::count_if(actions.begin(), actions.end(), [&](const Action& a) { return a.kind == kind; }));
  }

  std::unique_ptr<ThreadedStoreAccess> own;
  ThreadedStoreAccess& access;
  std::unique_ptr<keeper::StoreAccess> share;
  Keeper keeper;
  QByteArray name;
  std::vector<Action> actions;
  std::vector<keeper::Notice> notices;
};

// Bots in one channel, told of changes as a host tells them, with their
// heartbeats running (ten times as often as a host's: the test waits less).
class Room {
public:
  // Without heartbeats, a bot hears of the voice only through its own claims and questions.
  explicit Room(bool shared, bool heartbeats = true) {
    QString error;
    EXPECT_TRUE(SqliteUsersStore::Open(path(), Mode::CreateIfMissing, &error)) << error.toStdString();
    auto seed = SqliteUsersStore::Open(path(), Mode::ExistingOnly, &error);
    EXPECT_TRUE(seed && seed->PutEntry({"Spammer", 0, false, true, "spam", "owner", 1}, &error));
    EXPECT_TRUE(seed && seed->PutEntry({"Alice", 10, false, false, {}, "owner", 1}, &error));
    if (shared) {
      access_ = std::make_unique<ThreadedStoreAccess>(path(), Mode::ExistingOnly);
      access_->WatchChanges([this] { RefreshAll(); });
    }
    QObject::connect(&heartbeat_, &QTimer::timeout, [this] {
      for (auto& bot : bots_) bot->Take(bot->keeper.Heartbeat());
    });
    if (heartbeats) heartbeat_.start(Keeper::kHeartbeatMs / 10);
  }
  ~Room() {
    heartbeat_.stop();
    bots_.clear();
  }

  QString path() const { return dir_.filePath("users.db"); }

  // A bot joins: it reads the database, logs on and enters the channel where
  // the others and Alice are.
  Bot& Join(const QByteArray& name, bool op) {
    bots_.push_back(std::make_unique<Bot>(access_.get(), path(), name, &now));
    Bot& bot = *bots_.back();
    if (!access_) bot.access.WatchChanges([&bot] { bot.Take(bot.keeper.Refresh()); });
    bool loaded = false;
    bot.keeper.Load([&](bool ok, const QString& error) {
      EXPECT_TRUE(ok) << error.toStdString();
      loaded = true;
    });
    EXPECT_TRUE(waitUntil([&] { return loaded; }, 30000));
    bot.keeper.SetServer("127.0.0.1:6112");
    bot.Take(bot.keeper.LoggedOnAs(name));
    bot.Take(bot.keeper.JoinedChannel(kChannel));
    bot.Take(bot.keeper.UserInChannel(name, op ? kOp : 0));
    for (auto& other : bots_) {
      if (other.get() == &bot) continue;
      bot.Take(bot.keeper.UserInChannel(other->name, kOp));
      other->Take(other->keeper.UserJoins(name, op ? kOp : 0));
    }
    bot.Take(bot.keeper.UserInChannel("Alice", 0));
    return bot;
  }

  // Every bot in the channel sees it.
  template <typename Event>
  void All(Event&& event) {
    for (auto& bot : bots_) bot->Take(event(bot->keeper));
  }

  std::vector<Bot*> Speakers() const {
    std::vector<Bot*> speakers;
    for (const auto& bot : bots_)
      if (bot->keeper.Speaking()) speakers.push_back(bot.get());
    return speakers;
  }
  bool OneSpeaks() const { return Speakers().size() == 1; }
  int Count(Action::Kind kind) const {
    int count = 0;
    for (const auto& bot : bots_) count += bot->Count(kind);
    return count;
  }
  void Forget() {
    for (auto& bot : bots_) {
      bot->actions.clear();
      bot->notices.clear();
    }
  }
  std::vector<std::unique_ptr<Bot>>& bots() { return bots_; }

  qint64 now = 1'700'000'000'000;

private:
  void RefreshAll() {
    for (auto& bot : bots_) bot->Take(bot->keeper.Refresh());
  }

  QTemporaryDir dir_;
  std::unique_ptr<ThreadedStoreAccess> access_;
  std::vector<std::unique_ptr<Bot>> bots_;
  QTimer heartbeat_;
};

struct VoiceRow {
  const char* name;
  int bots;
  bool shared;  // one connection for all, or one each (as separate processes)
  friend void PrintTo(const VoiceRow& row, std::ostream* os) { *os << row.name; }
};

class OneVoice : public testing::TestWithParam<VoiceRow> {};

TEST_P(OneVoice, OneBotAnswersAndRemovesAndAnotherTakesOverWhenItLeaves) {
  Room room(GetParam().shared);
  for (int i = 0; i < GetParam().bots; ++i) room.Join("Keeper#" + QByteArray::number(i + 1), true);
  ASSERT_TRUE(waitUntil([&] { return room.OneSpeaks(); }, 10000));
  room.Forget();

  room.All([](Keeper& k) { return k.UserTalk("Alice", ".whoami"); });
  EXPECT_EQ(room.Count(Action::Kind::Chat), 1) << "one answer per command";
  room.All([](Keeper& k) { return k.UserJoins("Spammer", 0); });
  EXPECT_EQ(room.Count(Action::Kind::Removal), 1) << "one removal per unwanted user";
  room.All([](Keeper& k) { return k.UserLeaves("Spammer"); });
  room.All([](Keeper& k) { return k.UserJoins("Newcomer", 0); });
  EXPECT_EQ(room.Count(Action::Kind::Chat), 2) << "one greeting";

  // The speaker leaves the channel: another speaks within a few seconds.
  Bot* leaving = room.Speakers().front();
  leaving->Take(leaving->keeper.JoinedChannel("Elsewhere"));
  for (auto& bot : room.bots())
    if (bot.get() != leaving) bot->Take(bot->keeper.UserLeaves(leaving->name));
  const auto successor = [&]() -> Bot* {
    for (auto& bot : room.bots())
      if (bot.get() != leaving && bot->keeper.Speaking()) return bot.get();
    return nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return successor() != nullptr; }, 5000)) << "a handover within 5 s";
  room.Forget();
  for (auto& bot : room.bots())
    if (bot.get() != leaving) bot->Take(bot->keeper.UserTalk("Alice", ".whoami"));
  EXPECT_EQ(room.Count(Action::Kind::Chat), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, OneVoice,
                         testing::Values(VoiceRow{"twoBotsOneConnection", 2, true},
                                         VoiceRow{"threeBotsOneConnection", 3, true},
                                         VoiceRow{"twoBotsTwoConnections", 2, false},
                                         VoiceRow{"threeBotsThreeConnections", 3, false}),
                         [](const testing::TestParamInfo<VoiceRow>& info) { return std::string(info.param.name); });

TEST(OneVoice, ABotWithOperatorStatusIsPreferredAndOneThatLosesItGivesWay) {
  Room room(false);
  Bot& plain = room.Join("Plain", false);
  ASSERT_TRUE(waitUntil([&] { return plain.keeper.Speaking(); }, 10000));
  Bot& op = room.Join("Op", true);
  ASSERT_TRUE(waitUntil([&] { return room.OneSpeaks() && op.keeper.Speaking(); }, 5000));
  // The operator loses its status, the other gains it: the voice follows.
  room.All([](Keeper& k) { return k.FlagsUpdate("Op", 0); });
  room.All([](Keeper& k) { return k.FlagsUpdate("Plain", kOp); });
  EXPECT_TRUE(waitUntil([&] { return room.OneSpeaks() && plain.keeper.Speaking(); }, 5000));
}

// The operator takes the voice over from a bot without the status: the old
// holder asks the store again before it answers or greets (a claim older than
// kVoiceDoubtMs), so it goes quiet at once, not at its next heartbeat.
TEST(OneVoice, AHolderWithoutStatusAsksBeforeItSpeaksAndFallsQuietAtOnceOnATakeOver) {
  Room room(false, false);
  Bot& plain = room.Join("Plain", false);
  ASSERT_TRUE(waitUntil([&] { return plain.keeper.Speaking(); }, 10000));
  room.now += Keeper::kVoiceDoubtMs + 1;
  room.Forget();
  // Still the holder: it answers and greets once the store says so.
  plain.Take(plain.keeper.UserTalk("Alice", ".whoami"));
  plain.Take(plain.keeper.UserTalk("Alice", ".whoami"));
  EXPECT_EQ(plain.Count(Action::Kind::Chat), 0) << "not before the store answers";
  EXPECT_TRUE(waitUntil([&] { return plain.Count(Action::Kind::Chat) == 2; }, 10000));
  room.now += Keeper::kVoiceDoubtMs + 1;
  plain.Take(plain.keeper.UserJoins("Newcomer", 0));
  EXPECT_TRUE(waitUntil([&] { return plain.Count(Action::Kind::Chat) == 3; }, 10000)) << "the greeting";

  Bot& op = room.Join("Op", true);
  ASSERT_TRUE(waitUntil([&] { return op.keeper.Speaking(); }, 10000));
  ASSERT_TRUE(plain.keeper.Speaking()) << "no heartbeat has told it yet";
  room.now += Keeper::kVoiceDoubtMs + 1;
  room.Forget();
  room.All([](Keeper& k) { return k.UserTalk("Alice", ".whoami"); });
  room.All([](Keeper& k) { return k.UserJoins("Another", 0); });
  ASSERT_TRUE(waitUntil([&] { return !plain.keeper.Speaking(); }, 10000));
  runEventLoopFor(100);
  EXPECT_EQ(op.Count(Action::Kind::Chat), 2) << "the answer and the greeting";
  EXPECT_EQ(plain.Count(Action::Kind::Chat), 0);
}

TEST(OneVoice, AClaimThatRunsOutIsTakenOver) {
  Room room(false);
  Bot& first = room.Join("First", true);
  ASSERT_TRUE(waitUntil([&] { return first.keeper.Speaking(); }, 10000));
  Bot& second = room.Join("Second", true);
  runEventLoopFor(300);
  ASSERT_TRUE(room.OneSpeaks());
  // The first stops renewing (its process hangs): once its claim runs out, the second speaks.
  first.share->Run([](keeper::UsersStore&) { QThread::msleep(2500); }, {});
  QThread::msleep(100);
  room.now += Keeper::kVoiceLeaseMs + 1;
  EXPECT_TRUE(waitUntil([&] { return second.keeper.Speaking(); }, 5000));
}

// The owner shitlists a pattern at a quiet bot with operator status: the
// entry is stored, and the users here go once, by the bot that speaks.
TEST(OneVoice, ShitlistingAtAQuietBotRemovesEachUserOnce) {
  Room room(true);
  Bot& first = room.Join("First", true);
  ASSERT_TRUE(waitUntil([&] { return first.keeper.Speaking(); }, 10000));
  Bot& second = room.Join("Second", true);
  ASSERT_TRUE(waitUntil([&] { return room.OneSpeaks(); }, 5000));
  room.All([](Keeper& k) { return k.UserJoins("Troll#1", 0); });
  room.All([](Keeper& k) { return k.UserJoins("Troll#2", 0); });
  room.Forget();
  Bot& quiet = first.keeper.Speaking() ? second : first;
  Bot& speaker = first.keeper.Speaking() ? first : second;
  quiet.Take(quiet.keeper.OwnerLine(".shitadd Troll* trolling"));
  ASSERT_TRUE(waitUntil([&] { return speaker.Count(Action::Kind::Removal) == 2; }, 10000));
  runEventLoopFor(300);
  EXPECT_EQ(quiet.Count(Action::Kind::Removal), 0);
  EXPECT_EQ(room.Count(Action::Kind::Removal), 2) << "one removal per user";
  const auto answer = std::find_if(quiet.notices.begin(), quiet.notices.end(),
                                   [](const keeper::Notice& n) { return n.What.contains("is on the shitlist"); });
  ASSERT_NE(answer, quiet.notices.end());
  EXPECT_EQ(answer->What, "Troll* is on the shitlist. " + speaker.name + " removes them.");
}

enum class Writer { OtherConnection, OtherProcess };
void PrintTo(Writer writer, std::ostream* os) {
  *os << (writer == Writer::OtherConnection ? "another connection" : "another process");
}

class ActsOnChange : public testing::TestWithParam<Writer> {};

// Put on the shitlist elsewhere while in the channel: removed with no event in the channel.
TEST_P(ActsOnChange, AUserShitlistedElsewhereIsRemoved) {
  Room room(true);
  Bot& bot = room.Join("Keeper", true);
  bot.Take(bot.keeper.UserInChannel("Troll", 0));
  ASSERT_TRUE(waitUntil([&] { return bot.keeper.Speaking(); }, 10000));
  room.Forget();
  QString error;
  if (GetParam() == Writer::OtherConnection) {
    auto other = SqliteUsersStore::Open(room.path(), Mode::ExistingOnly, &error);
    ASSERT_TRUE(other && other->PutEntry({"Troll", 0, false, true, "trolling", "owner", 2}, &error))
        << error.toStdString();
  } else {
    QProcess writer;
    writer.start(QStringLiteral(KEEPER_STORE_WRITER), {"shitlist", room.path(), "Troll"});
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
  }
  ASSERT_TRUE(waitUntil([&] { return bot.Count(Action::Kind::Removal) > 0; }, 10000));
  runEventLoopFor(300);
  ASSERT_EQ(bot.actions.size(), 1u);
  EXPECT_EQ(bot.actions[0].User, "Troll");
  EXPECT_TRUE(bot.actions[0].Line.startsWith("/ban Troll")) << bot.actions[0].Line.toStdString();
  // The ban is told once the server has taken it: the user is gone.
  bot.Take(bot.keeper.UserLeaves("Troll"));
  ASSERT_EQ(bot.notices.size(), 1u) << "one notice line";
  EXPECT_EQ(bot.notices[0].For, "Troll");
}

INSTANTIATE_TEST_SUITE_P(Writers, ActsOnChange, testing::Values(Writer::OtherConnection, Writer::OtherProcess),
                         [](const testing::TestParamInfo<Writer>& info) {
                           return info.param == Writer::OtherConnection ? "otherConnection" : "otherProcess";
                         });

}  // namespace
