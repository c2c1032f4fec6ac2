// SPDX-License-Identifier: GPL-3.0-or-later
// What checking the users database file costs per change: the check alone
// (three stat calls and a 100-byte header read) beside the baseline, one
// confirmed change (PutEntry, a write transaction synced to disk, with the
// check twice inside it).

#include "keeper/sqlite_users_store.h"
#include "keeper/users_file_check.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

void FileCheckAlone(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  QString error;
  auto store = keeper::SqliteUsersStore::Open(path, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &db);
  sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  keeper::UsersFileCheck check;
  if (!store || !check.Record(db, path, &error)) state.SkipWithError(error.toUtf8().constData());
  for (auto _ : state) benchmark::DoNotOptimize(check.Holds(db, &error));
  sqlite3_close(db);
}
BENCHMARK(FileCheckAlone);

void BaselineConfirmedChange(benchmark::State& state) {
  QTemporaryDir dir;
  QString error;
  auto store = keeper::SqliteUsersStore::Open(dir.filePath(QStringLiteral("users.db")),
                                              keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  if (!store) state.SkipWithError(error.toUtf8().constData());
  qint64 n = 0;
  for (auto _ : state) {
    if (!store->PutEntry({"user" + QByteArray::number(n % 1000), int(n % 100), false, false, {}, {}, n}, &error))
      state.SkipWithError(error.toUtf8().constData());
    ++n;
  }
}
BENCHMARK(BaselineConfirmedChange);

}  // namespace

BENCHMARK_MAIN();
