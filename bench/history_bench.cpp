// SPDX-License-Identifier: GPL-3.0-or-later
// What one row of the history costs once it holds kHistoryRows (each insert
// also drops the oldest), beside the baseline, the same insert into a history
// far below its bound. Each is one confirmed write transaction.

#include "keeper/sqlite_users_store.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

namespace {

void Fill(const QString& path, int rows) {
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &db);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO history (at, action, actor, target, channel, reason, bot) "
                     "VALUES (?, 'kick', 'phrase rule 1', ?, 'Clan Test', 'ads', 'Bot')",
                     -1, &insert, nullptr);
  for (int i = 0; i < rows; ++i) {
    const QByteArray target = "user" + QByteArray::number(i % 500);
    sqlite3_bind_int64(insert, 1, i);
    sqlite3_bind_text(insert, 2, target.constData(), int(target.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void AddRows(benchmark::State& state, int before) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  QString error;
  auto store = keeper::SqliteUsersStore::Open(path, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  if (!store) return state.SkipWithError(error.toUtf8().constData());
  Fill(path, before);
  qint64 n = 0;
  for (auto _ : state) {
    keeper::HistoryRow row{0,           n,     "kick", "phrase rule 1", "user" + QByteArray::number(n % 500),
                           "Clan Test", "ads", "Bot"};
    if (!store->AddHistory(&row, &error)) return state.SkipWithError(error.toUtf8().constData());
    ++n;
  }
  std::vector<keeper::HistoryRow> newest;
  store->ReadHistory({}, keeper::kHistoryRows + 1, &newest, &error);
  state.counters["rows"] = double(newest.size());
}

void BaselineAddToShortHistory(benchmark::State& state) { AddRows(state, 0); }
BENCHMARK(BaselineAddToShortHistory)->Iterations(2000);

void AddToFullHistory(benchmark::State& state) { AddRows(state, keeper::kHistoryRows); }
BENCHMARK(AddToFullHistory)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
