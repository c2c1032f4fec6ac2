// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up beyond bot 1: every further section of Config.ini comes back as a
// bot, and the bots set to connect on start connect.

#include "client/colours.h"
#include "client/mainfrm.h"

#include <QAction>
#include <QSet>

#include <limits>

namespace dravel {

void Mainfrm::restoreBots() {
  // Sections "2", "3", ... each read, never written, so start-up leaves the
  // file as it was. A removed bot leaves a gap that keeps the numbers after
  // it: a gap of a few numbers is stepped over, as removed bots.
  QSet<int> numbers;
  for (const QString& name : Ini.SectionNames()) {
    bool number = false;
    const int n = name.trimmed().toInt(&number);
    if (number && n > 1) numbers.insert(n);
  }
  qint16 restored = 1;
  while (BotCount < std::numeric_limits<qint16>::max()) {
    int next = BotCount + 1;
    while (!numbers.contains(next) && next - BotCount <= kLongestGap) ++next;
    if (!numbers.contains(next)) break;
    while (BotCount + 1 < next) {
      const qint16 gap = createBot();
      addMenuItem(gap);
      Bots[gap].removed = true;
      mnucb1[gap]->setVisible(false);
    }
    const qint16 n = createBot();
    addMenuItem(n);
    Settings[n] = LoadBotSettings(Ini, n);
    restored = n;
  }
  if (restored > 1) {
    AddTimestamp();
    AddChat(wholeLine(colours::White, tr("Loaded bots 1 to %1 from Config.ini.").arg(restored)));
  }
}

void Mainfrm::connectOnStart() {
  for (qint16 bot = 1; bot <= BotCount; ++bot) {
    if (Settings[bot].ConnectOnStart) connectBot(bot);
  }
}

}  // namespace dravel
