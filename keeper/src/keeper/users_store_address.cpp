// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/users_store_address.h"

#include "keeper/pg_users_store.h"

#include <QStringList>

namespace keeper {

bool IsPostgresAddress(const QString& address) {
  return address.startsWith(QLatin1String("postgresql://")) || address.startsWith(QLatin1String("postgres://"));
}

std::unique_ptr<UsersStore> OpenUsersStore(const QString& address, SqliteUsersStore::OpenMode mode, QString* error) {
  if (IsPostgresAddress(address)) return PgUsersStore::Open(address, mode, error);
  return SqliteUsersStore::Open(address, mode, error);
}

// postgresql://[user[:password]@][host][:port][,...][/db][?key=value&...]: the
// password goes from the user part (which, as libpq reads it, ends at the
// first '@' before any '/') and from the parameters.
QString ShownAddress(const QString& address) {
  if (!IsPostgresAddress(address)) return address;
  const qsizetype start = address.indexOf(QLatin1String("://")) + 3;
  QString shown = address;
  qsizetype end = start;
  while (end < shown.size() && shown[end] != QLatin1Char('@') && shown[end] != QLatin1Char('/')) ++end;
  if (end < shown.size() && shown[end] == QLatin1Char('@')) {
    const qsizetype colon = shown.indexOf(QLatin1Char(':'), start);
    if (colon >= 0 && colon < end) shown.remove(colon, end - colon);
  }
  const qsizetype query = shown.indexOf(QLatin1Char('?'), start);
  if (query < 0) return shown;
  QStringList kept;
  for (const QString& pair : shown.mid(query + 1).split(QLatin1Char('&'))) {
    if (!pair.section(QLatin1Char('='), 0, 0).trimmed().compare(QLatin1String("password"), Qt::CaseInsensitive)) {
      continue;
    }
    kept.append(pair);
  }
  shown.truncate(query);
  if (!kept.isEmpty()) shown += QLatin1Char('?') + kept.join(QLatin1Char('&'));
  return shown;
}

}  // namespace keeper
