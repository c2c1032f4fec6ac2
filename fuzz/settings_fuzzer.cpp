// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file of any content: every bot's settings read from it, then one
// bot's settings written back unchanged and read again, which must give the
// same values (a save writes only the keys that changed, so here none).

#include "settings/bot_settings.h"
#include "settings/ini_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.filePath("Config.ini");
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  dravel::INIFile ini;
  ini.FileName = path;
  for (int bot = 1; bot <= 3; ++bot) dravel::LoadBotSettings(ini, bot);
  const dravel::BotSettings first = dravel::LoadBotSettings(ini, 1);
  dravel::SaveBotSettings(ini, 1, first);
  const dravel::BotSettings& expected = first;
  const dravel::BotSettings again = dravel::LoadBotSettings(ini, 1);
  if (!(again == expected)) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    std::fprintf(stderr, "saved settings read back differently; the file now:\n%s\n",
                 file.readAll().toHex(' ').constData());
    auto show = [](const char* label, const dravel::BotSettings& b) {
      std::fprintf(stderr, "%s: %s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%d%d%d%d%d%d%d%d\n", label, qPrintable(b.Username),
                   qPrintable(b.Password), qPrintable(b.Server), qPrintable(b.CDKey), qPrintable(b.Product),
                   qPrintable(b.HomeChannel), qPrintable(b.Realm), qPrintable(b.AntiIdle), qPrintable(b.LoDCDKey),
                   qPrintable(b.RealmChar), qPrintable(b.BNLSServer), b.ConnectToRealm, b.DisplayTimestamp,
                   b.EnterLeaveNotices, b.ReconnectOnDisc, b.WhisperWindow, b.DownloadAds, b.LocalHashing, b.ChatLogs);
    };
    show("expected", expected);
    show("again", again);
    std::abort();
  }
  return 0;
}
