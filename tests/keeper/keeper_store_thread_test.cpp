// SPDX-License-Identifier: GPL-3.0-or-later
// A keeper whose store lives elsewhere: events are answered while the store
// waits for another writer, a command's answer comes once its write is
// confirmed, changes in flight build on one another, and an answer that comes
// after the channel moved on acts on the channel as it is then.

#include "keeper/keeper.h"
#include "keeper/sqlite_users_store.h"
#include "keeper/store_access.h"
#include "keeper/threaded_store_access.h"

#include "keeper_script.h"
#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <deque>
#include <memory>

using keeper::Keeper;
using keeper::Output;
using keeper::SqliteUsersStore;
using keeper::StoreAccess;
using keeper::ThreadedStoreAccess;
using keeper::UsersStore;
using keeper_test::Render;
using Mode = SqliteUsersStore::OpenMode;

namespace {

// Flag value that marks a user as a channel operator in UserInChannel and FlagsUpdate; the tests
// pass 0 for a user without the status.
constexpr qint32 kOp = Keeper::kOperatorFlag;

// Flattens outputs into rendered lines, keeping the outputs in order and, within each one, putting
// all its actions before its notices: an Output with one action and one notice gives two lines,
// the action first.
QByteArrayList Lines(const std::vector<Output>& outputs) {
  QByteArrayList lines;
  for (const Output& out : outputs) {
    for (const keeper::Action& a : out.Actions) lines << Render(a);
    for (const keeper::Notice& n : out.Notices) lines << Render(n);
  }
  return lines;
}

QByteArrayList Lines(const Output& out) { return Lines(std::vector<Output>{out}); }

// Writes entries and mails straight through its own store, creating the file, so that keepers
// opened later with ExistingOnly find them; a failed ASSERT here ends only this helper, not the
// calling test.
void Seed(const QString& path, const std::vector<keeper::Entry>& entries, const std::vector<keeper::Mail>& mails = {}) {
  QString error;
  auto store = SqliteUsersStore::Open(path, Mode::CreateIfMissing, &error);
  ASSERT_TRUE(store) << error.toStdString();
  for (const keeper::Entry& e : entries) ASSERT_TRUE(store->PutEntry(e, &error)) << error.toStdString();
  // Each mail is copied so AddMail can be given a non-const pointer without touching the caller's
  // list.
  for (keeper::Mail m : mails) ASSERT_TRUE(store->AddMail(&m, &error)) << error.toStdString();
}

// A fixed clock, so any time-based keeper decision comes out the same on every run.
qint64 Now() { return 1'700'000'000'000; }

TEST(KeeperOnStoreThread, EventsAreAnsweredWhileAnotherProcessHoldsTheWriteLock) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  Seed(path, {{"boss", 100, false, false, {}, {}, 0}, {"friend", 30, false, false, {}, {}, 0}});
  ThreadedStoreAccess access(path, Mode::ExistingOnly);
  // The keeper works through this handle; it is declared after access, so it is destroyed first.
  const std::unique_ptr<StoreAccess> share = access.Share();
  // The greeting template's %user becomes the joiner's name, as in "Hi clean0." below.
  Keeper k(*share, {".", "Hi %user."}, Now);
  std::vector<Output> later;
  k.SetLaterOutputs([&](Output out) { later.push_back(std::move(out)); });
  std::optional<bool> loaded;
  // Load answers through the callback later; the optional tells "not yet" apart from a failed
  // read.
  k.Load([&](bool ok, const QString& error) {
    loaded = ok;
    EXPECT_TRUE(ok) << error.toStdString();
  });
  EXPECT_FALSE(k.Active()) << "active only once the store is read";
  ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }, 30000));
  ASSERT_TRUE(k.Active());
  k.LoggedOnAs("bot");
  k.JoinedChannel("Castle");
  k.UserInChannel("bot", kOp);
  k.UserInChannel("boss", 0);
  // Drops the outputs of setup so that later collects only the answer to the command below.
  later.clear();

  QProcess holder;
  // The helper program reports "holding" once it has the database's write lock, then keeps the
  // lock for 6000 ms.
  holder.start(KEEPER_STORE_WRITER, {"hold", path, "6000"});
  ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().constData();
  ASSERT_EQ(holder.readAllStandardOutput(), QByteArray("holding\n"));
  // Started only after "holding" is read, so at most 6000 ms of the lock remain when it starts.
  QElapsedTimer held;
  held.start();

  QElapsedTimer timer;
  timer.start();
  // The command returns nothing at once; its answer is expected through the later-outputs callback
  // after the write.
  EXPECT_EQ(Lines(k.UserTalk("boss", ".add newbie 20")), QByteArrayList{}) << "answered once confirmed";
  qint64 slowest = timer.elapsed();
  // Meanwhile, chat and joins are handled as they come.
  int n = 0;
  // Each round uses a new joiner name (clean0, then clean1, ...) and goes on until the command's
  // answer arrives, or 60 s after the lock was taken.
  while (later.empty() && held.elapsed() < 60000) {
    const QByteArray joiner = "clean" + QByteArray::number(n++);
    timer.restart();
    const Output talk = k.UserTalk("friend", "just chatting");
    const Output join = k.UserJoins(joiner, 0);
    const Output refresh = k.Refresh();
    // The slowest single round of talk, join and refresh must stay under 250 ms even though the
    // store is blocked all the while.
    slowest = std::max(slowest, timer.elapsed());
    EXPECT_EQ(Lines(talk), QByteArrayList{});
    EXPECT_EQ(Lines(join), (QByteArrayList{"say: Hi " + joiner + ".", "done on-sight -> " + joiner + ": greeted"}));
    EXPECT_EQ(Lines(refresh), QByteArrayList{});
    // Gives the event loop 20 ms, so the confirmation can be delivered and end the loop.
    runEventLoopFor(20);
  }
  const qint64 answeredAt = held.elapsed();
  // Anything delivered in these 200 ms lands in later and makes the equality check below fail.
  runEventLoopFor(200);  // a second answer would come now
  std::printf("answer after %lld ms of a 6000 ms lock; slowest event of %d: %lld ms\n",
              static_cast<long long>(answeredAt), n, static_cast<long long>(slowest));
  EXPECT_LT(slowest, 250) << "an event waited for the store";
  // Since held started a little after the lock was taken, 5000 rather than 6000 leaves 1000 ms for
  // that gap.
  EXPECT_GE(answeredAt, 5000) << "answered before the write could be made";
  EXPECT_EQ(Lines(later), (QByteArrayList{"say: newbie has rank 20.", "done boss -> newbie: rank 20 given"}));
  ASSERT_NE(k.Users().Find("newbie"), nullptr);
  // The holder may already have exited, in which case there is nothing to wait for.
  EXPECT_TRUE(holder.state() == QProcess::NotRunning || holder.waitForFinished(30000));
  EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().constData();
}

// A logon that ends before the database is read (a slow disk, a far server):
// the channel as it was seen meanwhile is acted on once the list is read.
TEST(KeeperOnStoreThread, TheChannelSeenBeforeTheReadIsActedOnAfterIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  Seed(path, {{"pest", 0, false, true, "no pests", {}, 0}, {"boss", 100, false, false, {}, {}, 0}});
  // Two passes over the same database: the bot has operator status when the list is read, or gains
  // it only afterwards.
  for (const bool op : {true, false}) {
    SCOPED_TRACE(op ? "an operator" : "not an operator");
    // A fresh access and keeper each pass, so the second pass starts again before the read.
    ThreadedStoreAccess access(path, Mode::ExistingOnly);
    const std::unique_ptr<StoreAccess> share = access.Share();
    Keeper k(*share, {".", ""}, Now);
    std::vector<Output> later;
    k.SetLaterOutputs([&](Output out) { later.push_back(std::move(out)); });
    bool loaded = false;
    k.Load([&](bool ok, const QString&) { loaded = ok; });
    // All before the read has come back.
    EXPECT_EQ(Lines(k.LoggedOnAs("bot")), QByteArrayList{});
    EXPECT_EQ(Lines(k.JoinedChannel("Castle")), QByteArrayList{});
    EXPECT_EQ(Lines(k.UserInChannel("boss", 0)), QByteArrayList{});
    EXPECT_EQ(Lines(k.UserInChannel("pest", 0)), QByteArrayList{});
    EXPECT_EQ(Lines(k.UserInChannel("bot", op ? kOp : 0)), QByteArrayList{});
    // If the read had already finished, these events would not have been seen before it and would
    // prove nothing.
    ASSERT_FALSE(loaded) << "the read came back before the events: the test shows nothing";
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 30000));
    runEventLoopFor(100);
    // With the status, the removal comes by itself once the list is read; without it, nothing
    // comes until FlagsUpdate gives the bot kOp, and that call then returns the removal directly.
    if (op) {
      EXPECT_EQ(Lines(later),
                (QByteArrayList{"remove pest: /ban pest no pests", "done on-sight: channel operator in Castle"}));
    } else {
      EXPECT_EQ(Lines(later), QByteArrayList{}) << "no removal without the status";
      EXPECT_EQ(Lines(k.FlagsUpdate("bot", kOp)),
                (QByteArrayList{"remove pest: /ban pest no pests", "done on-sight: channel operator in Castle"}));
    }
  }
}

TEST(KeeperOnStoreThread, ChangesInFlightOnOneEntryBuildOnEachOtherAndAnswerInOrder) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  Seed(path, {});
  ThreadedStoreAccess access(path, Mode::ExistingOnly);
  const std::unique_ptr<StoreAccess> share = access.Share();
  Keeper k(*share, {}, Now);
  std::vector<Output> later;
  k.SetLaterOutputs([&](Output out) { later.push_back(std::move(out)); });
  bool loaded = false;
  k.Load([&](bool ok, const QString&) { loaded = ok; });
  ASSERT_TRUE(waitUntil([&] { return loaded; }, 30000));

  // All five commands go out before any write is confirmed; "pal" and "pal*" are separate entries,
  // as the checks after the writes show.
  for (const QByteArray line : {".add pal 20", ".safeadd pal", ".shitadd pal* spam", ".add pal 40", ".rem pal*"}) {
    EXPECT_EQ(Lines(k.OwnerLine(line)), QByteArrayList{}) << line.constData();
  }
  // One later output per command, two lines each, in the order the commands were given.
  ASSERT_TRUE(waitUntil([&] { return later.size() == 5; }, 30000));
  EXPECT_EQ(Lines(later), (QByteArrayList{
                              "answer owner: pal has rank 20.",
                              "done owner -> pal: rank 20 given",
                              "done owner -> pal: added to the safelist",
                              "answer owner: pal is on the safelist.",
                              "done owner -> pal*: added to the shitlist",
                              "answer owner: pal* is on the shitlist.",
                              "answer owner: pal has rank 40.",
                              "done owner -> pal: rank 40 given",
                              "answer owner: pal* is off the list.",
                              "done owner -> pal*: entry removed",
                          }));
  const keeper::Entry* pal = k.Users().Find("pal");
  ASSERT_NE(pal, nullptr);
  EXPECT_EQ(pal->Rank, 40);
  // The rank-40 write, sent after the safelist change, keeps Safelist set, so each write builds on
  // the entry as earlier in-flight writes left it.
  EXPECT_TRUE(pal->Safelist) << "the rank written after the safelist keeps it";
  EXPECT_EQ(k.Users().Find("pal*"), nullptr);
  QString error;
  // A separate connection checks what reached the file: pal* was added and then removed, leaving
  // only pal.
  auto store = SqliteUsersStore::Open(path, Mode::ExistingOnly, &error);
  ASSERT_TRUE(store) << error.toStdString();
  keeper::UsersSnapshot snapshot;
  ASSERT_TRUE(store->Load(&snapshot, &error)) << error.toStdString();
  ASSERT_EQ(snapshot.Entries.size(), 1u);
  EXPECT_EQ(snapshot.Entries[0].Rank, 40);
  EXPECT_TRUE(snapshot.Entries[0].Safelist);
}

// Runs each job at once but holds its then() until released: the state the
// keeper is in when a write is confirmed is the test's to set.
class HeldStoreAccess final : public StoreAccess {
public:
  // Holds a reference only: the store must outlive this access.
  explicit HeldStoreAccess(UsersStore& store) : store_(store) {}
  // The job runs at once on the caller's thread; a missing job or then is skipped, and only the
  // then waits for Release.
  void Run(std::function<void(UsersStore&)> job, std::function<void()> then) override {
    if (job) job(store_);
    if (then) waiting_.push_back(std::move(then));
  }
  // Runs the held continuations first in, first out; a continuation that calls Run adds to the
  // same queue, and the loop runs that one too before it returns.
  void Release() {
    while (!waiting_.empty()) {
      // Taken out of the deque before it runs, since running it may push onto the same deque.
      auto then = std::move(waiting_.front());
      waiting_.pop_front();
      then();
    }
  }

private:
  UsersStore& store_;
  std::deque<std::function<void()>> waiting_;
};

// One row: name is the test name, command gives the write, meanwhile changes the channel before
// the write is confirmed, later lists the expected actions.
struct MovedOn {
  const char* name;
  std::function<Output(Keeper&)> command;
  std::function<void(Keeper&)> meanwhile;
  QByteArrayList later;  // actions only
};

class ConfirmedAfterTheChannelMovedOn : public testing::TestWithParam<MovedOn> {};

TEST_P(ConfirmedAfterTheChannelMovedOn, ActsOnTheChannelAsItIsThen) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  Seed(path, {{"boss", 100, false, false, {}, {}, 0}}, {{0, "pen", "boss", "see you", Now()}});
  QString error;
  auto store = SqliteUsersStore::Open(path, Mode::ExistingOnly, &error);
  ASSERT_TRUE(store) << error.toStdString();
  HeldStoreAccess access(*store);
  Keeper k(access, {}, Now);
  std::vector<Output> later;
  k.SetLaterOutputs([&](Output out) { later.push_back(std::move(out)); });
  // Load's job runs inside Run, but its then is held, so the keeper becomes active only at the
  // Release below.
  k.Load([](bool, const QString&) {});
  access.Release();
  ASSERT_TRUE(k.Active());
  k.LoggedOnAs("bot");
  k.JoinedChannel("Castle");
  k.UserInChannel("bot", kOp);
  k.UserInChannel("boss", 0);
  // troll is in the channel but not in the database.
  k.UserInChannel("troll", 0);

  const MovedOn& c = GetParam();
  // The command's store job has already run here; only its confirmation is still held back.
  const Output now = c.command(k);
  EXPECT_TRUE(now.Actions.empty()) << "nothing before the write is confirmed";
  c.meanwhile(k);
  // Delivers the held confirmation after the channel has changed, so its answer meets the channel
  // as it is now.
  access.Release();
  QByteArrayList actions;
  for (const Output& out : later) {
    for (const keeper::Action& a : out.Actions) actions << Render(a);
  }
  EXPECT_EQ(actions, c.later);
}

INSTANTIATE_TEST_SUITE_P(KeeperOnStoreThread, ConfirmedAfterTheChannelMovedOn,
                         testing::Values(MovedOn{"BanOfOneWhoLeftRemovesNoOne",
                                                 [](Keeper& k) { return k.UserTalk("boss", ".ban troll flood"); },
                                                 [](Keeper& k) { k.UserLeaves("troll"); },
                                                 {"say: troll is banned here and will be removed on sight."}},
                                         MovedOn{"BanAfterTheBotMovedIsKeptAndAnswersByWhisper",
                                                 [](Keeper& k) { return k.UserTalk("boss", ".ban troll flood"); },
                                                 [](Keeper& k) {
                                                   // troll is in the new channel too, yet the expected
                                                   // result is only the whispered answer, with no
                                                   // removal.
                                                   k.JoinedChannel("Elsewhere");
                                                   k.UserInChannel("bot", kOp);
                                                   k.UserInChannel("troll", 0);
                                                 },
                                                 {"say: /w boss troll is banned here and will be removed on sight."}},
                                         MovedOn{"ShitlistAddRemovesOnlyThoseStillHere",
                                                 [](Keeper& k) { return k.WhisperFromUser("boss", ".shitadd tro*"); },
                                                 [](Keeper& k) {
                                                   // tro* now matches only trouble, hence one ban and
                                                   // "Removing 1.".
                                                   k.UserLeaves("troll");
                                                   k.UserJoins("trouble", 0);
                                                 },
                                                 {"remove trouble: /ban trouble Shitlisted",
                                                  "say: /w boss tro* is on the shitlist. Removing 1."}},
                                         MovedOn{"AnAskerWhoLeftIsWhispered",
                                                 [](Keeper& k) { return k.UserTalk("boss", ".add newbie 10"); },
                                                 [](Keeper& k) { k.UserLeaves("boss"); },
                                                 {"say: /w boss newbie has rank 10."}},
                                         MovedOn{"MailIsNotWhisperedToOneWhoLeft",
                                                 [](Keeper& k) { return k.UserJoins("pen", 0); },
                                                 [](Keeper& k) { k.UserLeaves("pen"); },
                                                 {}},
                                         MovedOn{"MailIsWhisperedToOneStillHere",
                                                 [](Keeper& k) { return k.UserJoins("pen", 0); },
                                                 [](Keeper&) {},
                                                 {"say: /w pen Mail from boss: see you"}}),
                         [](const testing::TestParamInfo<MovedOn>& info) { return info.param.name; });

TEST(KeeperOnStoreThread, MailNotWhisperedIsDeliveredAtTheNextJoin) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  Seed(path, {}, {{0, "pen", "boss", "see you", Now()}});
  QString error;
  auto store = SqliteUsersStore::Open(path, Mode::ExistingOnly, &error);
  ASSERT_TRUE(store) << error.toStdString();
  HeldStoreAccess access(*store);
  Keeper k(access, {}, Now);
  std::vector<Output> later;
  k.SetLaterOutputs([&](Output out) { later.push_back(std::move(out)); });
  k.Load([](bool, const QString&) {});
  access.Release();
  k.JoinedChannel("Castle");
  // The join and the leave both come before the Release, so pen is already gone when the
  // confirmation arrives.
  k.UserJoins("pen", 0);
  k.UserLeaves("pen");
  access.Release();  // the claim comes back: given up, not whispered
  ASSERT_EQ(Lines(later), QByteArrayList{});
  // A second join starts the delivery again; once released, it is whispered because pen is still
  // here.
  k.UserJoins("pen", 0);
  access.Release();
  EXPECT_EQ(Lines(later), QByteArrayList{"say: /w pen Mail from boss: see you"});
}

}  // namespace
