// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <sys/types.h>

struct sqlite3;

namespace keeper {

// What a connection to the users database holds open: the file, its write-ahead
// log (FILE-wal) and its shared index (FILE-shm), as they were when it opened
// them. A change is confirmed only while the path still names those same files
// and the file's header is still that of a users database: a file deleted,
// replaced (renamed over) or overwritten in place behind the connection's back
// would otherwise take confirmed changes with it.
//
// Cost of Holds(): three stat calls and one 100-byte read of the file's header
// through the connection's own descriptor; no page of data is read.
class UsersFileCheck {
public:
  // Notes the three files as they are now. On false *reason says why.
  bool Record(sqlite3* db, const QString& fileName, QString* reason);
  // Whether the path still names what was recorded and the header is whole.
  // On false *reason says what happened, in a few words.
  bool Holds(sqlite3* db, QString* reason) const;

private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
  };
  enum class Header { Ours, Unclaimed, Foreign, NotSqlite, Short, Unreadable };
  static Header ReadHeader(sqlite3* db);

  QByteArray path_;
  Identity file_, wal_, shm_;
  // A file made a moment ago may not carry our mark in its header until its log
  // is first copied back into it; once seen, the mark must stay.
  mutable bool marked_ = false;
};

// A connection to the users database and the check of its files: every change
// goes through both.
struct CheckedConnection {
  sqlite3* db = nullptr;
  UsersFileCheck check;
  qint64 commits = 0;  // write transactions this connection committed
  operator sqlite3*() const { return db; }
};

}  // namespace keeper
