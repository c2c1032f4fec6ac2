// SPDX-License-Identifier: GPL-3.0-or-later
#include "bot_config.h"

#include "settings/bot_settings.h"
#include "settings/ini_file.h"
#include "settings/password_keyring.h"

#include <QFile>
#include <QFileInfo>

namespace cli {

// The file is opened only to prove it is readable before the INI reader is used; the QFile closes
// itself when it goes out of scope.
BotConfig readBotConfig(const QString& fileName, int bot) {
  BotConfig config;
  const QFileInfo info(fileName);
  QFile probe(fileName);
  // isFile rejects a missing path or a directory, and open rejects a file that cannot be read;
  // either way the settings stay empty and only the error is set.
  if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
    config.error = "cannot read the settings file \"" + fileName.toLocal8Bit() + "\"";
    return config;
  }
  dravel::INIFile ini;
  ini.FileName = fileName;
  const dravel::BotSettings b = dravel::LoadBotSettings(ini, bot);
  ConnectionSettings& s = config.settings;
  s.Server = b.Server.toUtf8();
  s.BNLSServer = b.BNLSServer.toUtf8();
  s.Username = b.Username.toUtf8();
  s.Password = b.Password.toUtf8();
  s.Product = b.Product.toUtf8();
  s.CDKey = b.CDKey.toUtf8();
  s.LODKey = b.LoDCDKey.toUtf8();
  s.HomeChannel = b.HomeChannel.toUtf8();
  s.Realm = b.Realm.toUtf8();
  s.Character = b.RealmChar.toUtf8();
  s.UseRealm = b.ConnectToRealm;
  s.Proxy = b.Proxy.toUtf8();
  // A password written in the section wins over the keyring, so the keyring is asked only when the
  // flag is set and the section's password is empty.
  config.passwordInKeyring = b.PasswordInKeyring && b.Password.isEmpty();
  return config;
}

BotConfig withKeyringPassword(BotConfig config, const QString& fileName, int bot) {
  // A config that was never marked, including one that already carries a read error, comes back
  // unchanged.
  if (!config.passwordInKeyring) return config;
  // Blocks until the keyring answers; the entry is keyed by the settings file name and the bot
  // number.
  const dravel::KeyringAnswer answer = dravel::readKeyringPasswordAndWait(dravel::keyringEntry(fileName, bot));
  if (answer.ok) {
    config.settings.Password = answer.password.toUtf8();
    return config;
  }
  // A missing entry gets a fixed reason; any other failure passes on the keyring's own error text.
  const QByteArray why = answer.missing ? QByteArray("it holds no password for this bot") : answer.error.toUtf8();
  config.error = "bot " + QByteArray::number(bot) +
                 " keeps its password in the desktop keyring, which could not give it (" + why +
                 "); give it with --password";
  return config;
}

}  // namespace cli
