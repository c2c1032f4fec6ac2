// SPDX-License-Identifier: GPL-3.0-or-later
// The users database on its own thread: jobs in order off the caller's thread,
// then() back on it, nothing after the end, and an event loop that keeps
// running while another process holds the file's write lock.

#include "keeper/sqlite_users_store.h"
#include "keeper/threaded_store_access.h"

#include "kit/printers.h"
#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <numeric>
#include <optional>
#include <thread>

using keeper::SqliteUsersStore;
using keeper::ThreadedStoreAccess;
using keeper::UsersStore;
using Mode = SqliteUsersStore::OpenMode;

namespace {

// Queues 50 jobs without waiting between them. Each job writes an entry and a script value on the
// store's thread, and each then() records its index on the main thread. Equal `ran` and `answered`
// vectors therefore show first-in, first-out order on both sides.
TEST(ThreadedStoreAccess, RunsJobsInOrderOnItsThreadAndAnswersOnTheCallers) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  std::optional<QString> opened;
  // The third argument reports how opening went. The test expects an empty string here, meaning
  // the file opened without error.
  ThreadedStoreAccess access(path, Mode::CreateIfMissing, [&](const QString& error) { opened = error; });
  constexpr int kJobs = 50;
  std::vector<int> ran, answered;
  // This is atomic because jobs write it on the store's thread and the test reads it on the main
  // thread.
  std::atomic<bool> onCallersThread{false};
  QString valueError;
  for (int i = 0; i < kJobs; ++i) {
    access.Run(
        [&, i](UsersStore& store) {
          // The OR keeps the flag set once any single job has found itself on the application's
          // thread.
          onCallersThread = onCallersThread || QThread::currentThread() == qApp->thread();
          QString error;
          EXPECT_TRUE(store.PutEntry({"user" + QByteArray::number(i), i, false, false, {}, {}, 0}, &error));
          ASSERT_NE(store.Values(), nullptr) << "scripts' values are reached through the job";
          if (!store.Values()->PutValue("seen.js", QString::number(i), "1", &error)) valueError = error;
          // `ran` has no lock, so the test depends on jobs never overlapping.
          ran.push_back(i);  // one job at a time: no two touch this at once
        },
        [&, i] {
          EXPECT_EQ(QThread::currentThread(), qApp->thread());
          answered.push_back(i);
        });
  }
  // waitUntil spins this thread's event loop, and that is what delivers the then() callbacks here.
  // The 60 s limit stops a hung store from hanging the test.
  ASSERT_TRUE(waitUntil([&] { return int(answered.size()) == kJobs; }, 60000));
  ASSERT_TRUE(opened.has_value());
  EXPECT_TRUE(opened->isEmpty()) << opened->toStdString();
  EXPECT_FALSE(onCallersThread);
  EXPECT_TRUE(valueError.isEmpty()) << valueError.toStdString();
  std::vector<int> inOrder(kJobs);
  // Fills `inOrder` with 0, 1, …, 49, the order in which the jobs were queued.
  std::iota(inOrder.begin(), inOrder.end(), 0);
  EXPECT_EQ(ran, inOrder);
  EXPECT_EQ(answered, inOrder);

  QString error;
  // A separate connection reads the file, so the count proves all 50 writes reached the database
  // itself.
  auto other = SqliteUsersStore::Open(path, Mode::ExistingOnly, &error);
  ASSERT_TRUE(other) << error.toStdString();
  keeper::UsersSnapshot snapshot;
  ASSERT_TRUE(other->Load(&snapshot, &error));
  EXPECT_EQ(snapshot.Entries.size(), size_t(kJobs));
}

// A keeper's last job (giving up its voice) is detached: the program ending
// at once after it does not drop it.
TEST(ThreadedStoreAccess, OnceDestroyedItWaitsForTheJobUnderWayRunsTheDetachedAndAnswersNothing) {
  QTemporaryDir dir;
  QSemaphore started, release;
  std::atomic<int> ran{0};
  std::atomic<int> detached{0};
  int answered = 0;
  std::thread releaser;
  {
    ThreadedStoreAccess access(dir.filePath(QStringLiteral("users.db")), Mode::CreateIfMissing);
    // This job signals `started` and then blocks on `release`, so the access is surely partway
    // through a job when the scope closes.
    access.Run(
        [&](UsersStore&) {
          started.release();
          release.acquire();
          ++ran;
        },
        [&] { ++answered; });
    // Queued behind the blocked job. Destruction drops it, which is why `ran` ends at 1, not 2.
    access.Run([&](UsersStore&) { ++ran; }, [&] { ++answered; });
    // The share returned by Share() dies at the end of this statement. Its detached job must still
    // run with no handle left to it.
    access.Share()->RunDetached([&](UsersStore&) { ++detached; });
    // Leave the scope only once the first job is really running; otherwise destruction could drop
    // it before it starts.
    started.acquire();
    // Let go of the first job only while the access is being destroyed.
    releaser = std::thread([&] {
      QThread::msleep(100);
      release.release();
    });
  }
  // The destructor has returned by now, so the counters are final.
  releaser.join();
  EXPECT_EQ(ran, 1) << "the job under way ends; the waiting one is dropped";
  EXPECT_EQ(detached, 1) << "the detached one runs before the store closes";
  // Spins the loop so that any then() posted before teardown would arrive; `answered` staying 0
  // shows none was.
  runEventLoopFor(50);
  EXPECT_EQ(answered, 0);
}

TEST(ThreadedStoreAccess, ASharePassesItsChangesToTheOthersAndGoesAloneWithItsJobs) {
  QTemporaryDir dir;
  ThreadedStoreAccess access(dir.filePath(QStringLiteral("users.db")), Mode::CreateIfMissing);
  // Two shares of one access, each with its own queue of jobs.
  std::unique_ptr<keeper::StoreAccess> first = access.Share(), second = access.Share();
  bool loaded = false;
  // The second share loads once here, giving its later ChangedElsewhere a load to compare against.
  second->Run(
      [](UsersStore& store) {
        keeper::UsersSnapshot snapshot;
        QString error;
        EXPECT_TRUE(store.Load(&snapshot, &error)) << error.toStdString();
      },
      [&] { loaded = true; });
  ASSERT_TRUE(waitUntil([&] { return loaded; }, 30000));

  QSemaphore started, release;
  std::vector<QByteArray> ran;
  int firstAnswers = 0;
  // Blocks until released and only then writes, so the test controls when the first share's write
  // lands.
  first->Run(
      [&](UsersStore& store) {
        started.release();
        release.acquire();
        QString error;
        EXPECT_TRUE(store.PutEntry({"delta", 20, false, false, {}, {}, 0}, &error));
        ran.push_back("first");
      },
      [&] { ++firstAnswers; });
  // Queued behind the blocked job on the same share; resetting `first` drops it.
  first->Run([&](UsersStore&) { ran.push_back("first again"); }, [&] { ++firstAnswers; });
  bool secondSaw = false, secondAnswered = false;
  // Runs after the first share's job finishes, as the expected order {"first", "second"} shows. By
  // then the first share's write is in the file.
  second->Run(
      [&](UsersStore& store) {
        secondSaw = store.ChangedElsewhere();
        ran.push_back("second");
      },
      [&] { secondAnswered = true; });
  started.acquire();
  std::thread releaser([&] {
    QThread::msleep(100);
    release.release();
  });
  // Destroys the first share while its job is blocked. The releaser unblocks that job about 100 ms
  // later.
  first.reset();  // waits for its job under way, drops the other
  releaser.join();
  ASSERT_TRUE(waitUntil([&] { return secondAnswered; }, 30000));
  runEventLoopFor(50);
  EXPECT_EQ(ran, (std::vector<QByteArray>{"first", "second"}));
  // A destroyed share answers nothing, not even for the job that completed.
  EXPECT_EQ(firstAnswers, 0);
  EXPECT_TRUE(secondSaw) << "the first share's write is news to the second";
}

TEST(ThreadedStoreAccess, AFileThatCannotBeOpenedFailsEveryJobWithOpensOwnLine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all, and long enough to have a header.......................................");
  }
  QString expected;
  // Opening directly yields the exact error line, which the access must repeat both to its open
  // callback and to every job.
  ASSERT_FALSE(SqliteUsersStore::Open(path, Mode::ExistingOnly, &expected));
  std::optional<QString> opened;
  ThreadedStoreAccess access(path, Mode::ExistingOnly, [&](const QString& error) { opened = error; });
  QString jobError;
  bool answered = false;
  access.Run(
      [&](UsersStore& store) {
        // The job still runs, against a store whose calls fail with the open error and which
        // offers no Values.
        EXPECT_FALSE(store.PutEntry({"delta", 20, false, false, {}, {}, 0}, &jobError));
        EXPECT_EQ(store.Values(), nullptr);
      },
      [&] { answered = true; });
  ASSERT_TRUE(waitUntil([&] { return answered && opened; }, 30000));
  EXPECT_EQ(*opened, expected);
  EXPECT_EQ(jobError, expected);
}

TEST(ThreadedStoreAccess, AnotherProcessHoldingTheWriteLockDoesNotHoldUpTheEventLoop) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  ThreadedStoreAccess access(path, Mode::CreateIfMissing);
  bool ready = false;
  // An empty round trip makes sure the access has opened the file before another process takes its
  // lock.
  access.Run([](UsersStore&) {}, [&] { ready = true; });
  ASSERT_TRUE(waitUntil([&] { return ready; }, 30000));

  QProcess holder;
  // Starts the helper with "hold", the path and 6000. Reading "holding\n" from it shows the lock
  // is taken before the write is queued.
  holder.start(KEEPER_STORE_WRITER, {"hold", path, "6000"});
  ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().constData();
  ASSERT_EQ(holder.readAllStandardOutput(), QByteArray("holding\n"));

  // A timer every 10 ms: the gap between two firings tells how long the loop stalled.
  QElapsedTimer clock;
  clock.start();
  // `last` starts at 0, so the first gap is measured from the clock's start.
  qint64 last = 0, longestGap = 0;
  QTimer tick;
  // A precise timer keeps timer slack from inflating the measured gaps.
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longestGap = std::max(longestGap, now - last);
    last = now;
  });
  tick.start(10);
  int answers = 0;
  bool confirmed = false;
  QString error;
  // This write waits on the held lock on the store's thread while the main thread must keep
  // ticking.
  access.Run(
      [&](UsersStore& store) {
        confirmed = store.PutEntry({"delta", 20, false, false, {}, {}, 0}, &error);
      },
      [&] { ++answers; });
  ASSERT_TRUE(waitUntil([&] { return answers > 0; }, 60000));
  // Taken before the extra 100 ms, so it times only the answer.
  const qint64 waited = clock.elapsed();
  runEventLoopFor(100);  // a second answer would come now
  tick.stop();
  std::printf("write answered after %lld ms (%s); longest gap between 10 ms ticks: %lld ms\n",
              static_cast<long long>(waited), confirmed ? "confirmed" : "failed", static_cast<long long>(longestGap));
  // Stalled, the loop would miss seconds of ticks; 50 ms with a wide margin.
  EXPECT_LT(longestGap, 250);
  // Exactly one answer, even after the extra wait.
  EXPECT_EQ(answers, 1);
  EXPECT_TRUE(holder.state() == QProcess::NotRunning || holder.waitForFinished(30000));
  EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().constData();
  // The write may either succeed once the lock is let go or fail. Each outcome must be consistent:
  // a confirmed write is visible as the only entry, and a failed one names the file.
  if (confirmed) {
    auto other = SqliteUsersStore::Open(path, Mode::ExistingOnly, &error);
    ASSERT_TRUE(other) << error.toStdString();
    keeper::UsersSnapshot snapshot;
    ASSERT_TRUE(other->Load(&snapshot, &error));
    ASSERT_EQ(snapshot.Entries.size(), 1u);
    EXPECT_EQ(snapshot.Entries.front().Name, QByteArray("delta"));
  } else {
    EXPECT_TRUE(error.startsWith(QStringLiteral("Users database ") + path)) << error.toStdString();
  }
}

}  // namespace
