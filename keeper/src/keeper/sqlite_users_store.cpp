#include "keeper/sqlite_users_store.h"

#include <sqlite3.h>

namespace keeper {

std::unique_ptr<SqliteUsersStore> SqliteUsersStore::Open(const QString& fileName, OpenMode, QString* error) {
  if (error) *error = QStringLiteral("Users database %1: not available yet").arg(fileName);
  return nullptr;
}

SqliteUsersStore::SqliteUsersStore(sqlite3* db, QString fileName) : db_(db), fileName_(std::move(fileName)) {}
SqliteUsersStore::~SqliteUsersStore() { sqlite3_close_v2(db_); }

bool SqliteUsersStore::Load(UsersSnapshot*, QString*) { return false; }
bool SqliteUsersStore::PutEntry(const Entry&, QString*) { return false; }
bool SqliteUsersStore::RemoveEntry(const QByteArray&, bool*, QString*) { return false; }
bool SqliteUsersStore::PutBan(const Ban&, QString*) { return false; }
bool SqliteUsersStore::RemoveBan(const QByteArray&, const QByteArray&, bool*, QString*) { return false; }
bool SqliteUsersStore::AddMail(Mail*, QString*) { return false; }
bool SqliteUsersStore::TakeMail(qint64, bool*, QString*) { return false; }
bool SqliteUsersStore::ChangedElsewhere() { return false; }

}  // namespace keeper
