// SPDX-License-Identifier: GPL-3.0-or-later
// The users database lost behind an open store: deleted, renamed over,
// overwritten in place, its log deleted. Nothing is confirmed from then on;
// each change fails with one line naming the file and what happened.

#include "keeper/sqlite_users_store.h"

#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <string>

#include <sqlite3.h>

using keeper::SqliteUsersStore;
using keeper::UsersSnapshot;

namespace {

// Opens the path with raw sqlite3, creating it if missing, and runs one or more statements. It
// builds foreign databases and also checkpoints the users file at 662.
void MakeDatabase(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// WriteOnly truncates, so the file holds exactly `bytes`.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Another program copies `source` over the file, in place (cp keeps the file).
void CopyInPlace(const QString& source, const QString& path) {
  // cp writes into the existing file and keeps it the same file, unlike the rename in RenamedOver.
  // A non-zero exit code fails the test.
  ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {source, path}), 0);
}

// One way of losing the file. `name` becomes the case's test name, and `happen` receives the
// directory and the database path.
struct Loss {
  const char* name;
  std::function<void(const QString& dir, const QString& path)> happen;
  const char* reason;  // what the error line says happened
};

// Lets gtest print a parameter by its name.
void PrintTo(const Loss& loss, std::ostream* os) { *os << loss.name; }

std::vector<Loss> Losses() {
  // Removes the database along with its -wal and -shm files.
  const auto removeAll = [](const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
  };
  return {
      {"Deleted", [removeAll](const QString&, const QString& path) { removeAll(path); }, "the file was deleted"},
      {"DeletedAndMadeAnew",
       [removeAll](const QString&, const QString& path) {
         // A fresh store recreates a file at the same path, and that store closes at the end of
         // the statement.
         removeAll(path);
         QString error;
         EXPECT_TRUE(SqliteUsersStore::Open(path, SqliteUsersStore::OpenMode::CreateIfMissing, &error));
       },
       "the file was replaced by another file"},
      {"RenamedOver",
       [](const QString& dir, const QString& path) {
         // Builds a valid users database under another name, then renames it onto the path.
         const QString other = dir + QStringLiteral("/other.db");
         {
           QString error;
           auto store = SqliteUsersStore::Open(other, SqliteUsersStore::OpenMode::CreateIfMissing, &error);
           // The inner scope closes this store before the rename.
           ASSERT_TRUE(store) << error.toStdString();
         }
         ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
       },
       "the file was replaced by another file"},
      {"OverwrittenByAnotherProgramsDatabase",
       [](const QString& dir, const QString& path) {
         const QString other = dir + QStringLiteral("/theirs.db");
         // A WAL database holding an unrelated table and one row.
         MakeDatabase(other, "PRAGMA journal_mode = WAL; CREATE TABLE notes (text); INSERT INTO notes VALUES ('x');");
         CopyInPlace(other, path);
       },
       "the file was overwritten by another database"},
      {"OverwrittenByARollbackDatabase",
       [](const QString& dir, const QString& path) {
         const QString other = dir + QStringLiteral("/theirs.db");
         // A rollback-journal database with its own application_id and a table named entries. It
         // is expected to count as another database all the same.
         MakeDatabase(other, "PRAGMA application_id = 1364609872; CREATE TABLE entries (name);");
         CopyInPlace(other, path);
       },
       "the file was overwritten by another database"},
      {"OverwrittenWithGarbage",
       [](const QString& dir, const QString& path) {
         const QString other = dir + QStringLiteral("/garbage");
         // 8192 bytes of 'g', with no database header.
         WriteFile(other, QByteArray(8192, 'g'));
         CopyInPlace(other, path);
       },
       "the file was overwritten (it is no longer a database)"},
      {"Emptied",
       [](const QString& dir, const QString& path) {
         const QString other = dir + QStringLiteral("/empty");
         WriteFile(other, {});
         CopyInPlace(other, path);
       },
       "the file was emptied or cut short"},
      {"LogDeleted", [](const QString&, const QString& path) { QFile::remove(path + QStringLiteral("-wal")); },
       "-wal was deleted"},
      {"SharedIndexDeleted", [](const QString&, const QString& path) { QFile::remove(path + QStringLiteral("-shm")); },
       "-shm was deleted"},
  };
}

class LostFile : public ::testing::TestWithParam<Loss> {};

TEST_P(LostFile, NoChangeIsConfirmedAndEachFailureNamesTheFileAndWhy) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  QString error;
  auto store = SqliteUsersStore::Open(path, SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  ASSERT_TRUE(store) << error.toStdString();
  // The store is filled with one row of each kind, so each later remove or take targets something
  // that exists.
  keeper::Mail held{0, "delta", "Rowan", "hello", 1};
  ASSERT_TRUE(store->PutEntry({"charlie", 30, false, false, {}, "Rowan", 1}, &error));
  ASSERT_TRUE(store->PutBan({"Clan Test", "spammer", "ads", "Rowan", 1}, &error));
  ASSERT_TRUE(store->AddMail(&held, &error));
  ASSERT_TRUE(store->PutValue("seen.js", "charlie", "1", &error));
  UsersSnapshot before;
  ASSERT_TRUE(store->Load(&before, &error));
  // Nothing is pending before the loss, so the ChangedElsewhere at 636 reflects the loss alone.
  EXPECT_FALSE(store->ChangedElsewhere());

  GetParam().happen(dir.path(), path);

  const std::string expected = "Users database " + path.toStdString() + ": ";
  const auto failsWithTheReason = [&](const char* call, bool ok, const QString& error) {
    EXPECT_FALSE(ok) << call << " confirmed into a lost file";
    // rfind(expected, 0) can only match at position 0, so this is a starts-with check.
    EXPECT_EQ(error.toStdString().rfind(expected, 0), 0u) << call << ": " << error.toStdString();
    EXPECT_NE(error.toStdString().find(GetParam().reason), std::string::npos) << call << ": " << error.toStdString();
    // The error must be a single line.
    EXPECT_FALSE(error.contains(u'\n')) << call;
  };
  // Starts true so that a call which fails without clearing it is caught at 626 and 631.
  bool done = true;
  keeper::Mail mail{0, "echo", "Rowan", "lost?", 2};
  QString e1, e2, e3, e4, e5, e6, e7, e8;
  failsWithTheReason("PutEntry", store->PutEntry({"delta", 20, false, false, {}, "Rowan", 2}, &e1), e1);
  failsWithTheReason("RemoveEntry", store->RemoveEntry("charlie", "tester", &done, &e2), e2);
  EXPECT_FALSE(done);
  failsWithTheReason("PutBan", store->PutBan({"Clan Test", "troll", "", "Rowan", 2}, &e3), e3);
  failsWithTheReason("RemoveBan", store->RemoveBan("Clan Test", "spammer", "tester", &done, &e4), e4);
  failsWithTheReason("AddMail", store->AddMail(&mail, &e5), e5);
  failsWithTheReason("TakeMail", store->TakeMail(held.Id, &done, &e6), e6);
  EXPECT_FALSE(done) << "a mail taken from a lost file would be delivered twice";
  failsWithTheReason("PutValue", store->PutValue("seen.js", "delta", "2", &e7), e7);
  failsWithTheReason("RemoveValue", store->RemoveValue("seen.js", "charlie", &e8), e8);

  // The host is told once to read again; that read fails and says why.
  EXPECT_TRUE(store->ChangedElsewhere());
  // `after` starts as a copy of `before`, so any change made by the failed load would show up in
  // the entry count.
  UsersSnapshot after = before;
  QString loadError;
  failsWithTheReason("Load", store->Load(&after, &loadError), loadError);
  EXPECT_EQ(after.Entries.size(), before.Entries.size()) << "a failed load leaves the snapshot alone";
  EXPECT_FALSE(store->ChangedElsewhere()) << "the same loss is not news again";
}

// Names each case by its Loss, for example LostFile.…/Deleted.
INSTANTIATE_TEST_SUITE_P(UsersStore, LostFile, ::testing::ValuesIn(Losses()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each round, another store writes and closes, a TRUNCATE checkpoint moves the log into the main
// file, and this store then writes. None of that may be taken for a loss.
TEST(UsersStore, AFileThatStaysIsWrittenAsBefore) {
  // The checks must not refuse what the file's own life does: another store
  // writing and closing, its log copied back into the file, a fresh file.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  QString error;
  auto store = SqliteUsersStore::Open(path, SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  ASSERT_TRUE(store) << error.toStdString();
  for (int round = 0; round < 3; ++round) {
    {
      auto other = SqliteUsersStore::Open(path, SqliteUsersStore::OpenMode::ExistingOnly, &error);
      ASSERT_TRUE(other) << error.toStdString();
      ASSERT_TRUE(other->PutEntry({"other" + QByteArray::number(round), 1, false, false, {}, {}, 0}, &error))
          << error.toStdString();
    }
    MakeDatabase(path, "PRAGMA wal_checkpoint(TRUNCATE);");
    ASSERT_TRUE(store->PutEntry({"own" + QByteArray::number(round), 1, false, false, {}, {}, 0}, &error))
        << error.toStdString();
    // True because the other store's write has not been loaded yet.
    EXPECT_TRUE(store->ChangedElsewhere());
    UsersSnapshot snapshot;
    ASSERT_TRUE(store->Load(&snapshot, &error)) << error.toStdString();
    // Two entries per round. Round 0 gives other0 and own0, which is 2; round 2 gives 6.
    EXPECT_EQ(snapshot.Entries.size(), size_t(2 * (round + 1)));
  }
}

}  // namespace
