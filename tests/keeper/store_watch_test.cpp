// SPDX-License-Identifier: GPL-3.0-or-later
// Changes pushed to the host: a keeper hears of another writer's change
// without polling, of a change through its own connection by another keeper,
// and of a file lost; a voice being claimed tells nobody anything.

#include "keeper/sqlite_users_store.h"
#include "keeper/threaded_store_access.h"

#include "kit/printers.h"
#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using keeper::SqliteUsersStore;
using keeper::ThreadedStoreAccess;
using keeper::UsersStore;
using Mode = SqliteUsersStore::OpenMode;

namespace {

struct Watched {
  explicit Watched(const QString& path) : access(path, Mode::CreateIfMissing) {
    access.WatchChanges([this] {
      EXPECT_EQ(QThread::currentThread(), thread) << "told on the host's thread";
      ++told;
    });
    // The watch is set once the jobs before this one ran.
    bool ready = false;
    access.Run({}, [&] { ready = true; });
    EXPECT_TRUE(waitUntil([&] { return ready; }, 30000));
  }
  QThread* thread = QThread::currentThread();
  ThreadedStoreAccess access;
  int told = 0;
};

TEST(StoreWatch, TellsOfChangesByAnyoneButNotOfClaims) {
  QTemporaryDir dir;
  const QString path = dir.filePath("users.db");
  Watched watched(path);
  QString error;
  auto other = SqliteUsersStore::Open(path, Mode::ExistingOnly, &error);
  ASSERT_TRUE(other) << error.toStdString();

  ASSERT_TRUE(other->PutEntry({"Spammer", 0, false, true, {}, {}, 0}, &error));
  EXPECT_TRUE(waitUntil([&] { return watched.told == 1; }, 10000)) << "another connection's change";

  std::unique_ptr<keeper::StoreAccess> share = watched.access.Share();
  share->Run(
      [](UsersStore& store) {
        QString e;
        EXPECT_TRUE(store.PutBan({"room", "Evader", {}, {}, 1}, &e));
      },
      {});
  EXPECT_TRUE(waitUntil([&] { return watched.told == 2; }, 10000)) << "a keeper's change through this store";

  // Claims and renewals from another process, then a change: only the change is told.
  QByteArray holder;
  for (int i = 1; i <= 5; ++i) ASSERT_TRUE(other->ClaimVoice("s\nroom", "Bot", false, 1000 * i, 0, &holder, &error));
  runEventLoopFor(500);
  EXPECT_EQ(watched.told, 2) << "claims are no change";
  ASSERT_TRUE(other->RemoveEntry("Spammer", "tester", nullptr, &error));
  EXPECT_TRUE(waitUntil([&] { return watched.told == 3; }, 10000));
}

TEST(StoreWatch, TellsOfAFileReplacedAtOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath("users.db");
  Watched watched(path);
  {
    QFile impostor(dir.filePath("other.db"));
    ASSERT_TRUE(impostor.open(QIODevice::WriteOnly));
    impostor.write("not a database");
  }
  ASSERT_EQ(::rename(QFile::encodeName(dir.filePath("other.db")).constData(), QFile::encodeName(path).constData()), 0);
  EXPECT_TRUE(waitUntil([&] { return watched.told == 1; }, 10000));
  runEventLoopFor(300);
  EXPECT_EQ(watched.told, 1) << "the same loss is told once";
}

}  // namespace
