// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/sqlite_users_store.h"

#include <QString>

namespace keeper {

class PgConnection;

// The users database's tables on a PostgreSQL server: the same as a SQLite
// file's of the same layout version, the version kept in a table of its own
// (quorvane_schema). Names compared in any letter case carry a second column
// with the name in ASCII lower case, which holds the key.
constexpr int kPgSchemaVersion = 6;
// Whoever makes or upgrades the tables holds this lock meanwhile, so that two
// processes starting at once do it once.
constexpr qint64 kPgSchemaLock = SqliteUsersStore::kApplicationId;
// Every change to the entries, bans, mail or rules notifies this channel (a trigger),
// once per transaction, its transaction number as the payload.
constexpr char kPgChangeChannel[] = "quorvane_users";

// Reads the database as ours without writing anything, then makes the tables
// in an empty one (when mode allows) or upgrades older ones, in one
// transaction. On false, *reason says why it is not ours, *lost whether the
// connection went meanwhile.
bool PreparePgSchema(PgConnection& connection, SqliteUsersStore::OpenMode mode, QString* reason, bool* lost);

}  // namespace keeper
