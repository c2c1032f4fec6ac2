// SPDX-License-Identifier: GPL-3.0-or-later
// What tells the user about bots beyond the chat view: each bot's chat log, the
// unread marks of bots not shown, the window title, the hint a bot without a
// server or an account gives, and the program's icon.

#include "client/chat_log.h"
#include "client/colours.h"
#include "client/event_presenter.h"
#include "client/label_button.h"
#include "client/mainfrm.h"
#include "tools/display_text.h"
#include "tools/name_mention.h"

#include <keeper/name_rules.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

namespace dravel {

namespace {

QIcon markIcon(const QColor& colour) {
  QPixmap dot(12, 12);
  dot.fill(Qt::transparent);
  QPainter painter(&dot);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(2, 2, 8, 8);
  return QIcon(dot);
}

const QColor kChatMark(120, 170, 230);
const QColor kAttentionMark(255, 150, 30);

}  // namespace

QIcon applicationIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) icon.addFile(QStringLiteral(":/app/dravel-%1.png").arg(size));
  return icon;
}

void Mainfrm::keepInHistory(qint16 bot, const ChatLine& entry) {
  Bots[bot].addbuffer(entry);
  if (setUpHintInView && isViewed(bot)) showSetUpHint();  // the bot has done something: the hint is stale
  if (bot < Settings.size() && Settings[bot].ChatLogs) {
    if (const std::optional<QString> failure = chatLog->write(bot, entry)) reportLogFailure(bot, *failure);
  }
  if (!isViewed(bot)) markUnread(bot, Unread::Chat);
}

void Mainfrm::recordLine(qint16 bot, const ChatLine& line) {
  keepInHistory(bot, TimestampEntry());
  keepInHistory(bot, line);
  if (!isViewed(bot)) return;
  AddTimestamp();
  AddChat(line);
}

void Mainfrm::reportLogFailure(qint16 bot, const QString& failure) {
  // After the line being written, never between a timestamp and its line; and
  // kept out of the log that just failed.
  QTimer::singleShot(0, this, [this, bot, failure] {
    const ChatLine line = wholeLine(colours::Red, failure);
    Bots[bot].addbuffer(TimestampEntry());
    Bots[bot].addbuffer(line);
    if (!isViewed(bot)) return;
    AddTimestamp();
    AddChat(line);
  });
}

void Mainfrm::flushChatLogs() {
  for (qint16 bot = 1; bot <= BotCount; ++bot) {
    if (const std::optional<QString> failure = chatLog->flush(bot)) reportLogFailure(bot, *failure);
  }
}

void Mainfrm::setChatLogFolder(const QString& folder) { chatLog->setFolder(folder); }

QString Mainfrm::chatLogFolder() const { return chatLog->folder(); }

void Mainfrm::setChatLogDay(std::function<QDate()> today) { chatLog->setToday(std::move(today)); }

void Mainfrm::chatLogSettingsSaved(qint16 bot) { chatLog->reset(bot); }

void Mainfrm::keepInChatLog(qint16 bot, const ChatLine& line) {
  if (bot >= Settings.size() || !Settings[bot].ChatLogs) return;
  for (const ChatLine& entry : {TimestampEntry(), line}) {
    if (const std::optional<QString> failure = chatLog->write(bot, entry)) {
      reportLogFailure(bot, *failure);
      return;
    }
  }
}

void Mainfrm::openChatLogsFolder() {
  QDir().mkpath(chatLog->folder());
  const QUrl url = QUrl::fromLocalFile(chatLog->folder());
  const bool opened = openFolder ? openFolder(url) : QDesktopServices::openUrl(url);
  if (opened) return;
  // No file manager here: the folder's place is what the user needs.
  AddChat(wholeLine(
      colours::Ochre,
      tr("The chat logs are in %1 (no program here opens folders).").arg(QDir::toNativeSeparators(chatLog->folder()))));
}

void Mainfrm::setFolderOpener(std::function<bool(const QUrl&)> opener) { openFolder = std::move(opener); }

void Mainfrm::RTBc_ContextMenu(const QPoint& at) {
  QMenu* menu = RTBc->createStandardContextMenu(at);
  menu->setObjectName(QStringLiteral("mnuchat"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addSeparator();
  QAction* logs = menu->addAction(tr("Open Chat Logs Folder"), this, &Mainfrm::openChatLogsFolder);
  logs->setObjectName(QStringLiteral("mnulogs"));
  menu->popup(RTBc->viewport()->mapToGlobal(at));
}

// A whisper, or the bot's own name said as a word, asks for attention.
void Mainfrm::noteAttention(qint16 bot) {
  if (!isViewed(bot)) markUnread(bot, Unread::Attention);
}

void Mainfrm::noteMention(qint16 bot, const QString& text) {
  // The shown bot and a bot already marked need no mark.
  if (isViewed(bot) || unreadMark(bot) == Unread::Attention) return;
  if (mentionsName(text, Bots[bot].MyName)) noteAttention(bot);
}

void Mainfrm::markChatUnread(qint16 bot) {
  if (!isViewed(bot)) markUnread(bot, Unread::Chat);
}

Mainfrm::Unread Mainfrm::unreadMark(qint16 bot) const { return unread.value(bot, Unread::None); }

void Mainfrm::markUnread(qint16 bot, Unread mark) {
  if (mark <= unreadMark(bot)) return;
  unread[bot] = mark;
  showUnreadMarks();
}

void Mainfrm::clearUnread(qint16 bot) {
  if (unread.remove(bot)) showUnreadMarks();
}

void Mainfrm::showUnreadMarks() {
  Unread strongest = Unread::None;
  for (qint16 bot = 1; bot < mnucb1.size(); ++bot) {
    const Unread mark = unreadMark(bot);
    strongest = std::max(strongest, mark);
    QAction* item = mnucb1[bot];
    QFont font = item->font();
    font.setBold(mark == Unread::Attention);
    item->setFont(font);
    item->setIcon(mark == Unread::None ? QIcon() : markIcon(mark == Unread::Attention ? kAttentionMark : kChatMark));
    item->setProperty("unread", int(mark));
  }
  // The bot menu is closed most of the time: its button carries the mark too.
  lblcb->setText(strongest == Unread::None ? tr("Change &Bot") : tr("Change &Bot") + QStringLiteral(" \u25CF"));
  lblcb->setStyleSheet(
      strongest == Unread::None
          ? QString()
          : QStringLiteral("color: %1;").arg((strongest == Unread::Attention ? kAttentionMark : kChatMark).name()));
  lblcb->adjustSize();
  lblcb->setAccessibleName(strongest == Unread::None        ? tr("Change Bot")
                           : strongest == Unread::Attention ? tr("Change Bot, a bot is wanted")
                                                            : tr("Change Bot, unread chat"));
}

QString Mainfrm::accountName(qint16 bot) const {
  // Logged on, as its lines show it; otherwise as its settings name it now.
  const bool online = Bots[bot].connected && Bots[bot].channel != u"Disconnected";
  if (online && !Bots[bot].MyName.isEmpty()) return ownChatName(bot);
  if (!Settings[bot].Username.isEmpty()) return Settings[bot].Username;
  return Bots[bot].MyName.isEmpty() ? QString() : ownChatName(bot);
}

QString Mainfrm::botName(qint16 bot) const {
  const QString name = accountName(bot);
  return name.isEmpty() ? tr("Bot %1").arg(bot) : name;
}

QString Mainfrm::ownChatName(qint16 bot) const {
  const BotData& b = Bots[bot];
  const bool diablo = b.Product == u"VD2D" || b.Product == u"PX2D";
  // A Diablo II bot may be named by its character alone: it is shown by account.
  const QString name = diablo && !b.MyName.contains(u'*') && !b.Account.isEmpty() ? b.Account : b.MyName;
  return QString::fromUtf8(keeper::ShownName(name.toUtf8(), diablo));
}

void Mainfrm::updateWindowTitle() {
  if (CurrentBot < 1 || CurrentBot >= Bots.size()) return;
  const QString channel = Bots[CurrentBot].channel;
  const bool inChannel = Bots[CurrentBot].connected && !channel.isEmpty() && channel != u"Disconnected";
  setWindowTitle(inChannel ? tr("%1 in %2 - Dravel").arg(shownText(botName(CurrentBot)), shownText(channel))
                           : tr("%1 - Dravel").arg(shownText(botName(CurrentBot))));
}

bool Mainfrm::hasServerAndAccount(const BotSettings& settings) {
  return !settings.Server.trimmed().isEmpty() && !settings.Username.trimmed().isEmpty();
}

bool Mainfrm::lacksRealmCharacter(const BotSettings& settings) {
  const bool diablo = settings.Product == u"VD2D" || settings.Product == u"PX2D";
  return diablo && settings.ConnectToRealm && settings.RealmChar.trimmed().isEmpty();
}

bool Mainfrm::needsSetUp(qint16 bot) const {
  return !hasServerAndAccount(Settings[bot]) && Bots[bot].history().isEmpty();  // a bot that has done nothing yet
}

QString Mainfrm::setUpHint() {
  return tr(
      "This bot has no server or account yet. Click Options to set it up, "
      "or start Dravel with ./run --demo to look around first.");
}

void Mainfrm::showSetUpHint() {
  const bool needed = needsSetUp(CurrentBot);
  RTBc->setPlaceholderText(needed ? setUpHint() : tr("Click Connect to log on."));
  if (!needed && setUpHintInView) dropSetUpHintLine();
}

// The hint written as a line when the user switched to the bot: gone once the
// bot is set up or has done something. It was written at once, into the view
// just refilled, so it is in the document, never among lines waiting for a frame.
void Mainfrm::dropSetUpHintLine() {
  setUpHintInView = false;
  for (QTextBlock block = RTBc->document()->lastBlock(); block.isValid(); block = block.previous()) {
    if (block.text() != setUpHint()) continue;
    QTextCursor line(block);
    line.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    line.removeSelectedText();
    return;
  }
}

}  // namespace dravel
