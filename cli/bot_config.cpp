#include "bot_config.h"

#include "settings/bot_settings.h"
#include "settings/ini_file.h"

#include <QFile>
#include <QFileInfo>

namespace cli {

BotConfig readBotConfig(const QString& fileName, int bot) {
  BotConfig config;
  const QFileInfo info(fileName);
  QFile probe(fileName);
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
  return config;
}

}  // namespace cli
