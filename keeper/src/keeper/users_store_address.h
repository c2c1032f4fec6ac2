// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/sqlite_users_store.h"
#include "keeper/users_store.h"

#include <QString>

#include <memory>

namespace keeper {

// True for "postgresql://..." and "postgres://..." (libpq connection URIs); anything else names a SQLite file.
bool IsPostgresAddress(const QString& address);
// Opens the store the address names (a SQLite file as SqliteUsersStore::Open does, with the same mode and error lines;
// a PostgreSQL URI through PgUsersStore). Never logs or returns the password.
std::unique_ptr<UsersStore> OpenUsersStore(const QString& address, SqliteUsersStore::OpenMode mode, QString* error);
// The address with any password removed, for titles, logs and notices.
QString ShownAddress(const QString& address);

}  // namespace keeper
