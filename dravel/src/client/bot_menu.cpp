// The Change Bot menu: an item per bot with its number, its account and where
// it is, and a check by the bot on screen.

#include "client/mainfrm.h"
#include "tools/display_text.h"

#include <QAction>
#include <QMenu>

namespace dravel {

namespace {

// "&" would turn the next letter into a shortcut.
QString literal(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

void Mainfrm::refreshBotMenu() {
  for (qint16 bot = 1; bot < mnucb1.size() && bot <= BotCount; ++bot) {
    const BotData& data = Bots[bot];
    QString account = shownText(accountName(bot));
    if (account.isEmpty()) account = QStringLiteral("no account");
    const bool inChannel = data.connected && !data.channel.isEmpty() && data.channel != u"Disconnected";
    const QString where = inChannel ? QStringLiteral("in ") + shownText(data.channel) : QStringLiteral("offline");
    QAction* item = mnucb1[bot];
    item->setText(QStringLiteral("%1  %2, %3").arg(bot).arg(literal(account), literal(where)));
    item->setCheckable(true);
    item->setChecked(bot == CurrentBot);
  }
}

}  // namespace dravel
