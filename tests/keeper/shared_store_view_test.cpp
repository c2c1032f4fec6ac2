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

// A store that counts its reads, over a real file.
class CountedReads final : public keeper::UsersStore {
public:
  explicit CountedReads(keeper::UsersStore& store) : store_(store) {}
  int reads = 0;

  bool Load(UsersSnapshot* snapshot, QString* error) override {
    ++reads;
    return store_.Load(snapshot, error);
  }
  bool PutEntry(const keeper::Entry& entry, QString* error) override { return store_.PutEntry(entry, error); }
  bool RemoveEntry(const QByteArray& name, const QByteArray& by, bool* removed, QString* error) override {
    return store_.RemoveEntry(name, by, removed, error);
  }
  bool PutBan(const keeper::Ban& ban, QString* error) override { return store_.PutBan(ban, error); }
  bool RemoveBan(const QByteArray& channel, const QByteArray& name, const QByteArray& by, bool* removed,
                 QString* error) override {
    return store_.RemoveBan(channel, name, by, removed, error);
  }
  bool AddMail(keeper::Mail* mail, QString* error) override { return store_.AddMail(mail, error); }
  bool ClaimMail(qint64 id, qint64 until, qint64 now, bool* claimed, QString* error) override {
    return store_.ClaimMail(id, until, now, claimed, error);
  }
  bool ReleaseMail(qint64 id, QString* error) override { return store_.ReleaseMail(id, error); }
  bool TakeMail(qint64 id, bool* taken, QString* error) override { return store_.TakeMail(id, taken, error); }
  bool ChangedElsewhere() override { return store_.ChangedElsewhere(); }
  bool ClaimVoice(const QByteArray& channel, const QByteArray& bot, bool operatorStatus, qint64 until, qint64 now,
                  QByteArray* holder, QString* error) override {
    return store_.ClaimVoice(channel, bot, operatorStatus, until, now, holder, error);
  }
  bool ReleaseVoice(const QByteArray& channel, const QByteArray& bot, QString* error) override {
    return store_.ReleaseVoice(channel, bot, error);
  }
  qint64 Generation() override { return store_.Generation(); }

private:
  keeper::UsersStore& store_;
};

// Keepers that load at one generation share one read: a change seen by many
// keepers costs the database one read, and each still gets what it must.
TEST(SharedStoreView, KeepersLoadingOneGenerationShareOneRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  QString error;
  auto file = SqliteUsersStore::Open(path, SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  ASSERT_TRUE(file) << error.toStdString();
  auto elsewhere = SqliteUsersStore::Open(path, SqliteUsersStore::OpenMode::ExistingOnly, &error);
  ASSERT_TRUE(elsewhere) << error.toStdString();
  CountedReads shared(*file);
  SharedStoreView::LastLoad last;
  // Reads go through the counter; the generation and the file's loss come from the file.
  SharedStoreView a(shared, file.get(), &last), b(shared, file.get(), &last), c(shared, file.get(), &last);
  const auto names = [](const UsersSnapshot& snapshot) {
    QByteArrayList names;
    for (const keeper::Entry& entry : snapshot.Entries) names.append(entry.Name);
    return names.join(',');
  };
  const auto loadAll = [&](std::initializer_list<SharedStoreView*> views) {
    QByteArrayList seen;
    for (SharedStoreView* view : views) {
      UsersSnapshot snapshot;
      EXPECT_TRUE(view->Load(&snapshot, &error)) << error.toStdString();
      EXPECT_FALSE(view->ChangedElsewhere());
      seen.append(names(snapshot));
    }
    return seen;
  };

  ASSERT_TRUE(elsewhere->PutEntry({"alpha", 20, false, false, {}, "Rowan", 1}, &error));
  EXPECT_EQ(loadAll({&a, &b, &c}), QByteArrayList({"alpha", "alpha", "alpha"}));
  EXPECT_EQ(shared.reads, 1);

  // Another writer's change: read once for all three.
  ASSERT_TRUE(elsewhere->PutEntry({"bravo", 30, false, false, {}, "Sable", 2}, &error));
  EXPECT_EQ(loadAll({&a, &b, &c}), QByteArrayList({"alpha,bravo", "alpha,bravo", "alpha,bravo"}));
  EXPECT_EQ(shared.reads, 2);

  // One keeper's own change: the others read it, once, and get it.
  ASSERT_TRUE(a.PutEntry({"charlie", 40, false, false, {}, "Rowan", 3}, &error));
  EXPECT_FALSE(a.ChangedElsewhere());
  EXPECT_EQ(loadAll({&b, &c}), QByteArrayList({"alpha,bravo,charlie", "alpha,bravo,charlie"}));
  EXPECT_EQ(shared.reads, 3);

  // A lost file is never answered from the last read.
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
  UsersSnapshot snapshot;
  EXPECT_FALSE(b.Load(&snapshot, &error));
  EXPECT_FALSE(c.Load(&snapshot, &error));
}

}  // namespace
