// SPDX-License-Identifier: GPL-3.0-or-later
// A separate process for the users database tests.
//   store_writer add ADDRESS PREFIX COUNT [PAUSE_MS]
//                                        adds PREFIX0..PREFIX(COUNT-1) to the users
//                                        database (a file or a PostgreSQL address),
//                                        printing "confirmed NAME" as each one
//                                        commits; with a pause between them,
//                                        "confirmed NAME at MICROSECONDS" (wall clock)
//   store_writer rules ADDRESS PREFIX COUNT
//                                        adds phrase rules PREFIX0..PREFIX(COUNT-1),
//                                        printing "confirmed TEXT" as each one commits
//   store_writer open FILE               prints the error of opening FILE, or "opened"
//   store_writer hold FILE MS            takes the write lock, prints "holding",
//                                        keeps it MS milliseconds, lets it go
//   store_writer shitlist FILE NAME      puts NAME on the shitlist, prints "confirmed NAME"
// Run as root, "open" first becomes the unprivileged user nobody, so a file's
// permissions can be tested.

#include "keeper/sqlite_users_store.h"
#include "keeper/users_store_address.h"

#include <QThread>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

using keeper::SqliteUsersStore;

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "open") == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
    QString error;
    auto store =
        SqliteUsersStore::Open(QString::fromLocal8Bit(argv[2]), SqliteUsersStore::OpenMode::ExistingOnly, &error);
    std::printf("%s\n", store ? "opened" : error.toUtf8().constData());
    return store ? 0 : 1;
  }
  if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "add") == 0) {
    QString error;
    auto store =
        keeper::OpenUsersStore(QString::fromLocal8Bit(argv[2]), SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    if (!store) {
      std::fprintf(stderr, "%s\n", error.toUtf8().constData());
      return 1;
    }
    const int count = std::atoi(argv[4]);
    const int pauseMs = argc == 6 ? std::atoi(argv[5]) : -1;
    for (int i = 0; i < count; ++i) {
      if (pauseMs >= 0) QThread::msleep(pauseMs);
      const QByteArray name = QByteArray(argv[3]) + QByteArray::number(i);
      if (!store->PutEntry({name, i % 100, false, false, {}, "writer", i}, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
      }
      if (pauseMs >= 0) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("confirmed %s at %lld\n", name.constData(),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
      } else {
        std::printf("confirmed %s\n", name.constData());
      }
      std::fflush(stdout);
    }
    return 0;
  }
  if (argc == 5 && std::strcmp(argv[1], "rules") == 0) {
    QString error;
    auto store =
        keeper::OpenUsersStore(QString::fromLocal8Bit(argv[2]), SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    if (!store) {
      std::fprintf(stderr, "%s\n", error.toUtf8().constData());
      return 1;
    }
    for (int i = 0; i < std::atoi(argv[4]); ++i) {
      keeper::Rule rule;
      rule.Text = QByteArray(argv[3]) + QByteArray::number(i);
      rule.AddedBy = "writer";
      if (!store->PutRule(&rule, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
      }
      std::printf("confirmed %s\n", rule.Text.constData());
      std::fflush(stdout);
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "shitlist") == 0) {
    QString error;
    auto store =
        SqliteUsersStore::Open(QString::fromLocal8Bit(argv[2]), SqliteUsersStore::OpenMode::ExistingOnly, &error);
    if (!store || !store->PutEntry({argv[3], 0, false, true, "from elsewhere", "writer", 1}, &error)) {
      std::fprintf(stderr, "%s\n", error.toUtf8().constData());
      return 1;
    }
    std::printf("confirmed %s\n", argv[3]);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "hold") == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
      sqlite3_close(db);
      return 1;
    }
    std::printf("holding\n");
    std::fflush(stdout);
    QThread::msleep(std::strtoul(argv[3], nullptr, 10));
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
  }
  std::fprintf(
      stderr,
      "usage: store_writer add ADDRESS PREFIX COUNT [PAUSE_MS] | open FILE | hold FILE MS | shitlist FILE NAME\n");
  return 2;
}
