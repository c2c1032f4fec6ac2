// Start-up beyond bot 1: every further section of Config.ini comes back as a
// bot, and the bots set to connect on start connect.

#include "client/colours.h"
#include "client/mainfrm.h"

#include <QAction>

#include <limits>

namespace dravel {

void Mainfrm::restoreBots() {
  // Sections "2", "3", ... in a row; each is read, never written, so start-up
  // leaves the file as it was.
  qint16 restored = 1;
  while (BotCount < std::numeric_limits<qint16>::max()) {
    Ini.SectionName = QString::number(BotCount + 1);
    if (!Ini.SectionExists()) break;
    const qint16 n = createBot();
    addMenuItem(n);
    Settings[n] = LoadBotSettings(Ini, n);
    restored = n;
  }
  if (restored > 1) {
    AddTimestamp();
    AddChat(wholeLine(colours::White, QStringLiteral("Loaded bots 1 to %1 from Config.ini.").arg(restored)));
  }
}

void Mainfrm::connectOnStart() {
  for (qint16 bot = 1; bot <= BotCount; ++bot) {
    if (Settings[bot].ConnectOnStart) connectBot(bot);
  }
}

}  // namespace dravel
