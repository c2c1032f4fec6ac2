// A separate process for the users database tests.
//   store_writer add FILE PREFIX COUNT   adds PREFIX0..PREFIX(COUNT-1), printing
//                                        "confirmed NAME" as each one commits
//   store_writer open FILE               prints the error of opening FILE, or "opened"
// Run as root, "open" first becomes the unprivileged user nobody, so a file's
// permissions can be tested.

#include "keeper/sqlite_users_store.h"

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
  if (argc == 5 && std::strcmp(argv[1], "add") == 0) {
    QString error;
    auto store =
        SqliteUsersStore::Open(QString::fromLocal8Bit(argv[2]), SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    if (!store) {
      std::fprintf(stderr, "%s\n", error.toUtf8().constData());
      return 1;
    }
    const int count = std::atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
      const QByteArray name = QByteArray(argv[3]) + QByteArray::number(i);
      if (!store->PutEntry({name, i % 100, false, false, {}, "writer", i}, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
      }
      std::printf("confirmed %s\n", name.constData());
      std::fflush(stdout);
    }
    return 0;
  }
  std::fprintf(stderr, "usage: store_writer add FILE PREFIX COUNT | open FILE\n");
  return 2;
}
