// SPDX-License-Identifier: GPL-3.0-or-later
// The users database all bots share: one program-wide setting, kept in the
// same file as the window's place, naming a file or a PostgreSQL server. The
// setting holds the address without its password: a password typed in
// Options goes into the desktop keyring, and is put back into the address in
// memory only, for the keepers and the Users dialog.

#include "client/bot_keepers.h"
#include "client/chat_line.h"
#include "client/colours.h"
#include "client/mainfrm.h"
#include "settings/password_keyring.h"

#include <keeper/users_store_address.h>

#include <QSettings>
#include <QUrl>

namespace dravel {

namespace {

const QString kSetting = QStringLiteral("Keeper/UsersDatabase");
const QString kKeyringEntry = QStringLiteral("users-database");

// Where the user part of a postgresql:// address is: [begin, end) before its '@', or begin == end.
std::pair<qsizetype, qsizetype> UserPart(const QString& address) {
  const qsizetype begin = address.indexOf(QLatin1String("://")) + 3;
  qsizetype end = begin;
  while (end < address.size() && address[end] != QLatin1Char('@') && address[end] != QLatin1Char('/')) ++end;
  if (end >= address.size() || address[end] != QLatin1Char('@')) return {begin, begin};
  return {begin, end};
}

// The password an address holds, in its user part or as a parameter.
QString PasswordOf(const QString& address) {
  const auto [begin, end] = UserPart(address);
  const qsizetype colon = address.indexOf(QLatin1Char(':'), begin);
  if (colon >= 0 && colon < end) return QUrl::fromPercentEncoding(address.mid(colon + 1, end - colon - 1).toUtf8());
  const qsizetype query = address.indexOf(QLatin1Char('?'));
  if (query < 0) return {};
  for (const QString& pair : address.mid(query + 1).split(QLatin1Char('&'))) {
    if (pair.startsWith(QLatin1String("password="))) return QUrl::fromPercentEncoding(pair.mid(9).toUtf8());
  }
  return {};
}

QString WithPassword(const QString& address, const QString& password) {
  const auto [begin, end] = UserPart(address);
  const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
  if (begin == end) return address.left(begin) + QLatin1Char(':') + encoded + QLatin1Char('@') + address.mid(begin);
  return address.left(end) + QLatin1Char(':') + encoded + address.mid(end);
}

}  // namespace

void Mainfrm::keepUsersDatabaseSetting(const QString& file) {
  usersSettingFile = file;
  const QString kept = QSettings(file, QSettings::IniFormat).value(kSetting).toString();
  if (!kept.isEmpty()) useUsersDatabase(kept);
}

void Mainfrm::useUsersDatabase(const QString& address) {
  setUsersDatabase(address);
  if (!keeper::IsPostgresAddress(address) || !PasswordOf(address).isEmpty()) return;
  // Without a password in the keyring, libpq's own ways remain (~/.pgpass).
  readKeyringPassword(kKeyringEntry, this, [this, address](const KeyringAnswer& answer) {
    if (answer.ok && usersDatabase() == address) setUsersDatabase(WithPassword(address, answer.password));
  });
}

void Mainfrm::usersDatabaseTyped(const QString& typed) {
  const QString password = keeper::IsPostgresAddress(typed) ? PasswordOf(typed) : QString();
  const QString kept = keeper::ShownAddress(typed);
  if (!usersSettingFile.isEmpty()) {
    QSettings settings(usersSettingFile, QSettings::IniFormat);
    if (kept.isEmpty()) {
      settings.remove(kSetting);
    } else {
      settings.setValue(kSetting, kept);
    }
  }
  if (typed.isEmpty()) {
    setUsersDatabase(BotKeepers::defaultDatabase());
    return;
  }
  if (password.isEmpty()) {
    useUsersDatabase(kept);
    return;
  }
  setUsersDatabase(typed);
  writeKeyringPassword(kKeyringEntry, password, this, [this](const KeyringAnswer& answer) {
    if (CurrentBot < 1) return;
    recordLine(CurrentBot, answer.ok ? wholeLine(colours::Ochre,
                                                 tr("The users database's password is kept in the desktop keyring."))
                                     : wholeLine(colours::Red, tr("The desktop keyring did not take the users "
                                                                  "database's password (%1): it is used until Dravel "
                                                                  "ends; keep it in ~/.pgpass instead.")
                                                                   .arg(answer.error)));
  });
}

}  // namespace dravel
