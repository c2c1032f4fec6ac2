// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/bot_settings.h"

#include "settings/ini_file.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dravel {

namespace {

QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

bool ParseIniBoolean(const QString& text) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
    return false;
  }
  bool number = false;
  const double value = t.toDouble(&number);
  return number && std::isfinite(value) && value != 0.0;
}

BotSettings LoadBotSettings(INIFile& ini, int n) {
  ini.SectionName = QString::number(n);
  const QString none;
  const QString no = QStringLiteral("0");
  BotSettings s;
  s.CDKey = ini.GetString(QStringLiteral("CD-Key"), none);
  s.Username = ini.GetString(QStringLiteral("Username"), none);
  s.Password = ini.GetString(QStringLiteral("Password"), none);
  s.Server = ini.GetString(QStringLiteral("Server"), none);
  s.Product = ini.GetString(QStringLiteral("Product"), none);
  s.HomeChannel = ini.GetString(QStringLiteral("Home Channel"), none);
  s.ConnectToRealm = ParseIniBoolean(ini.GetString(QStringLiteral("Connect to Realm"), no));
  s.LoDCDKey = ini.GetString(QStringLiteral("LoD CD-Key"), none);
  s.AntiIdle = ini.GetString(QStringLiteral("Anti-Idle"), none);
  s.Realm = ini.GetString(QStringLiteral("Realm"), none);
  s.RealmChar = ini.GetString(QStringLiteral("Realm Char"), none);
  s.DownloadAds = ParseIniBoolean(ini.GetString(QStringLiteral("Download Ads"), no));
  s.WhisperWindow = ParseIniBoolean(ini.GetString(QStringLiteral("Whisper Window"), no));
  s.DisplayTimestamp = ParseIniBoolean(ini.GetString(QStringLiteral("Display timestamp"), no));
  s.ReconnectOnDisc = ParseIniBoolean(ini.GetString(QStringLiteral("Reconnect on Disc"), no));
  s.EnterLeaveNotices = ParseIniBoolean(ini.GetString(QStringLiteral("Enter/Leave notices"), no));
  s.BNLSServer = ini.GetString(QStringLiteral("BNLS Server"), none);
  s.LocalHashing = ParseIniBoolean(ini.GetString(QStringLiteral("Local Hashing"), QStringLiteral("True")));
  s.ChatLogs = ParseIniBoolean(ini.GetString(QStringLiteral("Chat Logs"), QStringLiteral("True")));
  s.Keeper = ParseIniBoolean(ini.GetString(QStringLiteral("Keeper"), no));
  // A trigger is never empty: every line would be a command.
  s.Trigger = ini.GetString(QStringLiteral("Trigger"), s.Trigger);
  if (s.Trigger.isEmpty()) s.Trigger = BotSettings{}.Trigger;
  s.Greet = ini.GetString(QStringLiteral("Greet"), none);
  s.ClanRanks = ini.GetString(QStringLiteral("Clan Ranks"), none);
  s.ConnectOnStart = ParseIniBoolean(ini.GetString(QStringLiteral("Connect on Start"), no));
  s.Proxy = ini.GetString(QStringLiteral("Proxy"), none);
  s.PasswordInKeyring = ParseIniBoolean(ini.GetString(QStringLiteral("Password in Keyring"), no));
  s.AnnounceLines = ParseIniBoolean(ini.GetString(QStringLiteral("Announce New Lines"), no));
  s.MarkUnreadFriendOnline = ParseIniBoolean(ini.GetString(QStringLiteral("Mark Unread on Friend Online"), no));
  return s;
}

bool SaveBotSettings(INIFile& ini, int n, const BotSettings& s, QString* error) {
  ini.SectionName = QString::number(n);
  const bool whole = !ini.SectionExists();
  const BotSettings held = whole ? BotSettings{} : LoadBotSettings(ini, n);
  // Compared as a read gives them back: trimmed and cut.
  const auto same = [](const QString& a, const QString& b) {
    return a.trimmed().left(INIFile::kMaxValueLength) == b.trimmed().left(INIFile::kMaxValueLength);
  };
  struct Key {
    const char* name;
    QString value;
    bool changed;
  };
  const Key keys[] = {
      {"CD-Key", s.CDKey, !same(s.CDKey, held.CDKey)},
      {"Server", s.Server, !same(s.Server, held.Server)},
      {"Product", s.Product, !same(s.Product, held.Product)},
      {"Password", s.Password, !same(s.Password, held.Password)},
      {"Username", s.Username, !same(s.Username, held.Username)},
      {"Home Channel", s.HomeChannel, !same(s.HomeChannel, held.HomeChannel)},
      {"Realm", s.Realm, !same(s.Realm, held.Realm)},
      {"Realm Char", s.RealmChar, !same(s.RealmChar, held.RealmChar)},
      {"LoD CD-Key", s.LoDCDKey, !same(s.LoDCDKey, held.LoDCDKey)},
      {"Anti-Idle", s.AntiIdle, !same(s.AntiIdle, held.AntiIdle)},
      {"Connect to Realm", boolText(s.ConnectToRealm), s.ConnectToRealm != held.ConnectToRealm},
      {"Download Ads", boolText(s.DownloadAds), s.DownloadAds != held.DownloadAds},
      {"Display timestamp", boolText(s.DisplayTimestamp), s.DisplayTimestamp != held.DisplayTimestamp},
      {"Enter/Leave notices", boolText(s.EnterLeaveNotices), s.EnterLeaveNotices != held.EnterLeaveNotices},
      {"Reconnect on Disc", boolText(s.ReconnectOnDisc), s.ReconnectOnDisc != held.ReconnectOnDisc},
      {"Whisper Window", boolText(s.WhisperWindow), s.WhisperWindow != held.WhisperWindow},
      {"BNLS Server", s.BNLSServer, !same(s.BNLSServer, held.BNLSServer)},
      {"Local Hashing", boolText(s.LocalHashing), s.LocalHashing != held.LocalHashing},
      {"Chat Logs", boolText(s.ChatLogs), s.ChatLogs != held.ChatLogs},
      {"Keeper", boolText(s.Keeper), s.Keeper != held.Keeper},
      {"Trigger", s.Trigger, !same(s.Trigger, held.Trigger)},
      {"Greet", s.Greet, !same(s.Greet, held.Greet)},
      {"Clan Ranks", s.ClanRanks, !same(s.ClanRanks, held.ClanRanks)},
      {"Connect on Start", boolText(s.ConnectOnStart), s.ConnectOnStart != held.ConnectOnStart},
      {"Proxy", s.Proxy, !same(s.Proxy, held.Proxy)},
      {"Password in Keyring", boolText(s.PasswordInKeyring), s.PasswordInKeyring != held.PasswordInKeyring},
      {"Announce New Lines", boolText(s.AnnounceLines), s.AnnounceLines != held.AnnounceLines},
      {"Mark Unread on Friend Online", boolText(s.MarkUnreadFriendOnline),
       s.MarkUnreadFriendOnline != held.MarkUnreadFriendOnline},
  };
  for (const Key& key : keys) {
    if ((whole || key.changed) && !ini.WriteString(QLatin1String(key.name), key.value, error)) {
      return false;
    }
  }
  return true;
}

qint16 ProductIcon(const QByteArray& product, qint32 flags) {
  if (flags & 0x01) {
    return 14;
  }
  if (flags & 0x02) {
    return 12;
  }
  if (flags & 0x20) {
    return 13;
  }
  QByteArray code = product.toUpper();
  std::reverse(code.begin(), code.end());
  static const std::pair<const char*, qint16> kIcons[] = {
      {"PXES", 1}, {"RHSS", 2}, {"NB2W", 3}, {"RATS", 4},  {"RTSJ", 5},  {"VD2D", 6},
      {"PX2D", 7}, {"LTRD", 8}, {"RHSD", 9}, {"TAHC", 10}, {"3RAW", 15},
  };
  for (const auto& [wire, icon] : kIcons) {
    if (code == wire) {
      return icon;
    }
  }
  return 11;
}

}  // namespace dravel
