// SPDX-License-Identifier: GPL-3.0-or-later
// Several keepers on one connection: each hears of every change it has not
// loaded, another keeper's through the same connection included, and of a
// lost file once.

#include "keeper/shared_store_view.h"
#include "keeper/sqlite_users_store.h"

#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using keeper::SharedStoreView;
using keeper::SqliteUsersStore;
using keeper::UsersSnapshot;

namespace {

TEST(SharedStoreView, EachKeeperHearsOfEveryChangeItHasNotLoaded) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  QString error;
  auto shared = SqliteUsersStore::Open(path, SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  ASSERT_TRUE(shared) << error.toStdString();
  auto elsewhere = SqliteUsersStore::Open(path, SqliteUsersStore::OpenMode::ExistingOnly, &error);
  ASSERT_TRUE(elsewhere) << error.toStdString();
  SharedStoreView a(*shared, shared.get()), b(*shared, shared.get());
  UsersSnapshot snapshot;
  ASSERT_TRUE(a.Load(&snapshot, &error));
  ASSERT_TRUE(b.Load(&snapshot, &error));
  EXPECT_FALSE(a.ChangedElsewhere());
  EXPECT_FALSE(b.ChangedElsewhere());

  ASSERT_TRUE(a.PutEntry({"delta", 20, false, false, {}, "Rowan", 1}, &error));
  EXPECT_FALSE(a.ChangedElsewhere()) << "its own change is not news to it";
  EXPECT_TRUE(b.ChangedElsewhere()) << "another keeper's change on the same connection is";
  ASSERT_TRUE(b.Load(&snapshot, &error));
  EXPECT_EQ(snapshot.Entries.size(), 1u);
  EXPECT_FALSE(b.ChangedElsewhere());

  ASSERT_TRUE(elsewhere->PutEntry({"echo", 30, false, false, {}, "Sable", 2}, &error));
  EXPECT_TRUE(a.ChangedElsewhere());
  ASSERT_TRUE(a.Load(&snapshot, &error));
  EXPECT_FALSE(a.ChangedElsewhere());
  EXPECT_TRUE(b.ChangedElsewhere()) << "one keeper's load does not hide the change from another";

  // A change of its own made after another's it has not loaded: still news.
  ASSERT_TRUE(elsewhere->PutEntry({"foxtrot", 30, false, false, {}, "Sable", 3}, &error));
  ASSERT_TRUE(a.PutBan({"Clan Test", "troll", "", "Rowan", 4}, &error));
  EXPECT_TRUE(a.ChangedElsewhere());

  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
  EXPECT_TRUE(a.ChangedElsewhere());
  EXPECT_TRUE(b.ChangedElsewhere());
  EXPECT_FALSE(a.Load(&snapshot, &error));
  EXPECT_TRUE(error.endsWith(QStringLiteral("the file was deleted"))) << error.toStdString();
  EXPECT_FALSE(a.ChangedElsewhere()) << "told once";
  EXPECT_TRUE(b.ChangedElsewhere()) << "each keeper is told";
}

}  // namespace
