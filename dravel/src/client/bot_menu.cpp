// SPDX-License-Identifier: GPL-3.0-or-later
// The Change Bot menu: an item per bot with its number, its account and where
// it is, and a check by the bot on screen; below them, Remove Bot for the bot
// on screen.

#include "client/bot_keepers.h"
#include "client/colours.h"
#include "client/mainfrm.h"
#include "config/optionsfrm.h"
#include "settings/password_keyring.h"
#include "tools/display_text.h"

#include <quorvane/logon_pacer.h>
#include <quorvane/quorvane.h>
#include <quorvane/reconnector.h>

#include <QAction>
#include <QMenu>
#include <QMessageBox>

namespace dravel {

namespace {

// "&" would turn the next letter into a shortcut.
QString literal(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

// Each bot from 1 up to BotCount that has a menu item gets one line, and removed bots are hidden.
// For example, bot 2 logged on as "Ann" in "Lobby" reads "2  Ann, in Lobby", and with no name it
// reads "2  no account, offline".
void Mainfrm::refreshBotMenu() {
  for (qint16 bot = 1; bot < mnucb1.size() && bot <= BotCount; ++bot) {
    const BotData& data = Bots[bot];
    mnucb1[bot]->setVisible(!data.removed);
    if (data.removed) continue;
    QString account = shownText(accountName(bot));
    if (account.isEmpty()) account = tr("no account");
    // A bot counts as in a channel only when it is connected and its channel is neither empty nor
    // "Disconnected"; otherwise it shows as offline.
    const bool inChannel = data.connected && !data.channel.isEmpty() && data.channel != u"Disconnected";
    const QString where = inChannel ? tr("in %1").arg(shownText(data.channel)) : tr("offline");
    QAction* item = mnucb1[bot];
    item->setText(tr("%1  %2, %3").arg(bot).arg(literal(account), literal(where)));
    item->setCheckable(true);
    item->setChecked(bot == CurrentBot);
  }
  mnuremove->setText(tr("Remove Bot %1...").arg(CurrentBot));
  // Bot 1 cannot be removed (askRemoveBot refuses it), so the item is greyed out while bot 1 is on
  // screen.
  mnuremove->setEnabled(CurrentBot > 1);
}

void Mainfrm::createRemoveBotItem() {
  mnuremove = new QAction(tr("Remove Bot..."), this);
  mnuremove->setObjectName(QStringLiteral("mnuremove"));
  // CurrentBot is read when the item is clicked, not when it is made, so the item always acts on
  // the bot then on screen.
  connect(mnuremove, &QAction::triggered, this, [this] { askRemoveBot(CurrentBot); });
  mnupop->addSeparator();
  mnupop->addAction(mnuremove);
}

void Mainfrm::askRemoveBot(qint16 bot) {
  if (bot < 1 || bot > BotCount || Bots[bot].removed) return;
  if (bot == 1) {
    // Start-up always has bot 1: its section would come back empty.
    AddChat(wholeLine(colours::Ochre, tr("Bot 1 is always there and cannot be removed; empty its "
                                         "settings in Options instead.")));
    return;
  }
  // The dialog is not modal: open() returns at once, and removeBot runs only from the finished
  // handler on Yes. Plain text keeps a bot name containing markup from being rendered.
  auto* confirm =
      new QMessageBox(QMessageBox::Warning, tr("Remove Bot"),
                      tr("Remove bot %1 (%2)? It is disconnected and its section of %3 is deleted, its password in "
                         "the desktop keyring too; its chat logs stay. The other bots keep their numbers.")
                          .arg(bot)
                          .arg(shownText(botName(bot)), Ini.FileName),
                      QMessageBox::Yes | QMessageBox::No, this);
  confirm->setObjectName(QStringLiteral("confirmRemoveBot"));
  confirm->setTextFormat(Qt::PlainText);
  confirm->setDefaultButton(QMessageBox::No);
  confirm->setAttribute(Qt::WA_DeleteOnClose);
  connect(confirm, &QMessageBox::finished, this, [this, bot](int result) {
    if (result == QMessageBox::Yes) removeBot(bot);
  });
  confirm->open();
}

void Mainfrm::removeBot(qint16 bot) {
  if (bot <= 1 || bot > BotCount || Bots[bot].removed) return;
  // This is read before the section is deleted, since the saved settings can no longer tell
  // afterwards. Either the saved or the in-memory settings asking for the keyring is enough.
  const bool keyring = LoadBotSettings(Ini, bot).PasswordInKeyring || Settings[bot].PasswordInKeyring;
  Ini.SectionName = QString::number(bot);
  QString why;
  // If the ini file cannot be written, nothing else is touched and the bot stays as it was.
  if (!Ini.RemoveSection(&why)) {
    recordLine(bot,
               wholeLine(colours::Red,
                         tr("Bot %1 was not removed: %2 could not be written (%3).").arg(bot).arg(Ini.FileName, why)));
    return;
  }
  if (keyring) deleteKeyringPassword(keyringEntryOf(bot), this, [](const KeyringAnswer&) {});
  if (optionsForm && optionsForm->BotID == bot) closeOptionsDialog();
  // Offline and out of every helper, as Disconnect leaves it, and for good.
  if (quorvane::Reconnector* reconnector = reconnectorOf(bot)) reconnector->Stop();
  useReconnector(bot, false);
  logonPacer->Cancel(conn[bot - 1]);
  conn[bot - 1]->Disconnect();
  stopAntiIdle(bot);
  // The logs are flushed while the bot's ChatLogs setting still stands, before its settings are
  // emptied below.
  flushChatLogs();
  Settings[bot] = BotSettings{};
  Settings[bot].ChatLogs = false;
  keepers_->configure(bot);  // its keeper stops
  // The emptied record keeps its slot with removed set, so the bots numbered after it keep their
  // numbers.
  Bots[bot] = BotData{};
  Bots[bot].channel = QStringLiteral("Disconnected");
  Bots[bot].removed = true;
  inputHistory.remove(bot);
  clearUnread(bot);
  mnucb1[bot]->setVisible(false);
  // This walks down to the nearest bot that is not removed, ending at bot 1 at worst. For example,
  // removing bot 4 while bot 3 is already removed shows bot 2.
  qint16 shown = bot;
  while (shown > 1 && Bots[shown].removed) --shown;
  if (isViewed(bot)) mnucb1_Click(shown);
  AddTimestamp();
  AddChat(wholeLine(colours::White, tr("Removed bot %1; the other bots keep their numbers.").arg(bot)));
}

}  // namespace dravel
