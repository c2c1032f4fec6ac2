// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/users_file_check.h"

#include "keeper/sqlite_users_store.h"

#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace keeper {

namespace {

// How the path compares with what was recorded: the same file, no file at all, another file, or no
// answer from stat.
enum class Found { Same, Missing, Other, Failed };

// Stats the path and compares device and inode with those recorded. Only ENOENT counts as Missing;
// any other stat failure is Failed, with errno in *error for the message.
Found Compare(const QByteArray& path, dev_t device, ino_t inode, int* error) {
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) {
    *error = errno;
    return errno == ENOENT ? Found::Missing : Found::Failed;
  }
  return info.st_dev == device && info.st_ino == inode ? Found::Same : Found::Other;
}

// The header stores its integers most significant byte first: bytes 00 00 01 02 give 258.
quint32 BigEndian32(const unsigned char* bytes) {
  return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | quint32(bytes[3]);
}

}  // namespace

// All three files must exist as they are recorded: a missing -wal or -shm fails with a reason that
// names the suffix and the system's error.
bool UsersFileCheck::Record(sqlite3* db, const QString& fileName, QString* reason) {
  path_ = QFile::encodeName(fileName);
  const std::pair<const char*, Identity*> files[] = {{"", &file_}, {"-wal", &wal_}, {"-shm", &shm_}};
  for (const auto& [suffix, identity] : files) {
    struct stat info {};
    if (::stat((path_ + suffix).constData(), &info) != 0) {
      *reason =
          QStringLiteral("%1%2: %3").arg(fileName, QLatin1String(suffix), QString::fromLocal8Bit(std::strerror(errno)));
      return false;
    }
    *identity = {info.st_dev, info.st_ino};
  }
  // The connection must have open what the path names now.
  int moved = 0;
  // The connection reports moved as nonzero when the file it holds open is no longer the one its
  // path names.
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved) {
    *reason = QStringLiteral("the file was replaced while it was being opened");
    return false;
  }
  // A file made just now carries our mark only in its log: copy it back (when
  // no reader stands in the way) so that the header can be checked from now on.
  if (ReadHeader(db) == Header::Unclaimed)
    sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  // If the passive checkpoint could not copy the log back, marked_ stays false, and Holds accepts
  // an unclaimed header until the mark is first seen.
  marked_ = ReadHeader(db) == Header::Ours;
  return true;
}

bool UsersFileCheck::Holds(sqlite3* db, QString* reason) const {
  int error = 0;
  // The main file is checked first, then its companions, then the header; the first failure found
  // gives the reason.
  switch (Compare(path_, file_.device, file_.inode, &error)) {
    case Found::Same: break;
    case Found::Missing: *reason = QStringLiteral("the file was deleted"); return false;
    case Found::Other: *reason = QStringLiteral("the file was replaced by another file"); return false;
    case Found::Failed:
      *reason = QStringLiteral("the file cannot be looked at (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
      return false;
  }
  const std::pair<const char*, const Identity*> companions[] = {{"-wal", &wal_}, {"-shm", &shm_}};
  // Each companion must still be the very file recorded: one that is deleted and then made again
  // under the same name counts as replaced.
  for (const auto& [suffix, identity] : companions) {
    const QString name = QString::fromLocal8Bit(path_ + suffix);
    switch (Compare(path_ + suffix, identity->device, identity->inode, &error)) {
      case Found::Same: continue;
      case Found::Missing: *reason = QStringLiteral("its companion file %1 was deleted").arg(name); return false;
      case Found::Other: *reason = QStringLiteral("its companion file %1 was replaced").arg(name); return false;
      case Found::Failed:
        *reason = QStringLiteral("%1 cannot be looked at (%2)").arg(name, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
  }
  // The header is read last because it costs a read, while the checks above cost only stat calls.
  switch (ReadHeader(db)) {
    case Header::Ours: marked_ = true; return true;
    case Header::Unclaimed:
      // An application id of 0 is accepted only until our mark has been seen once; after that, a
      // zero id means the file's contents were written over.
      if (!marked_) return true;
      [[fallthrough]];
    case Header::Foreign: *reason = QStringLiteral("the file was overwritten by another database"); return false;
    case Header::NotSqlite:
      *reason = QStringLiteral("the file was overwritten (it is no longer a database)");
      return false;
    case Header::Short: *reason = QStringLiteral("the file was emptied or cut short"); return false;
    case Header::Unreadable: *reason = QStringLiteral("the file's header cannot be read"); return false;
  }
  // Reached only by a Header value that none of the cases above names.
  return false;
}

UsersFileCheck::Header UsersFileCheck::ReadHeader(sqlite3* db) {
  // Through the connection's own descriptor: opening and closing another one
  // on the file would drop this process's locks on it.
  sqlite3_file* file = nullptr;
  // Without a file pointer, or with no methods on it (the file is not open), the header counts as
  // unreadable.
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return Header::Unreadable;
  unsigned char header[100] = {};
  const int rc = file->pMethods->xRead(file, header, sizeof header, 0);
  // A file shorter than the 100-byte header gives a short read.
  if (rc == SQLITE_IOERR_SHORT_READ) return Header::Short;
  if (rc != SQLITE_OK) return Header::Unreadable;
  // Sixteen bytes are compared, so the terminating zero of the literal must match too, as in
  // SQLite's header string.
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return Header::NotSqlite;
  // Offsets 18 and 19 are 2 in write-ahead-log mode; 68 holds the application id.
  if (header[18] != 2 || header[19] != 2) return Header::Foreign;
  // A database whose application id was never set holds 0 here, which is SQLite's default.
  const quint32 application = BigEndian32(header + 68);
  if (application == 0) return Header::Unclaimed;
  return application == quint32(SqliteUsersStore::kApplicationId) ? Header::Ours : Header::Foreign;
}

}  // namespace keeper
