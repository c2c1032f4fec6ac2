// SPDX-License-Identifier: GPL-3.0-or-later
// Channel, user and chat-line events. Every event changes its bot's data and
// history; only the viewed bot's events touch lstusers, txtchan and RTBc.

#include "client/colours.h"
#include "client/event_presenter.h"
#include "client/mainfrm.h"
#include "client/user_list_entry.h"
#include "settings/bot_settings.h"
#include "settings/text_decoding.h"
#include "tools/display_text.h"

#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace dravel {

using namespace colours;

namespace {

// A user whose flags have either of the two lowest bits set goes to the top of lstusers, ahead of
// earlier entries. Any other user is added at the bottom. Only arriving users are placed this way.
bool listedAtTop(qint32 flags) { return (flags & 0x03) != 0; }

// The list entry showing `name`, compared as the user store compares names.
int listedRow(const QListWidget& list, const QString& name) {
  // The scan is linear and ignores case, so "bob" finds the row showing "Bob". It returns -1 when
  // no entry matches, and callers take that to mean the name is not listed.
  for (int row = 0; row < list.count(); ++row)
    if (list.item(row)->text().compare(name, Qt::CaseInsensitive) == 0) return row;
  return -1;
}

// Keeps the current entry in sight after rows were added, removed or moved above it, then repaints
// the list.
void showSelected(QListWidget& list) {
  if (QListWidgetItem* selected = list.currentItem()) list.scrollToItem(selected);
  list.update();
}

// The line telling the channel joined, %1 standing for its name.
QString joinedSentence(qint32 flags) {
  // The bits are tested in this order and the first set one wins. Flags 0x0A give the Silent
  // sentence, because 0x08 is tested before 0x02. Flags with none of the four bits give the
  // Private sentence.
  if (flags & 0x08) return EventPresenter::tr("Joined Silent Channel: %1");
  if (flags & 0x02) return EventPresenter::tr("Joined Moderated Channel: %1");
  if (flags & 0x04) return EventPresenter::tr("Joined Product Specific Channel: %1");
  if (flags & 0x01) return EventPresenter::tr("Joined Public Channel: %1");
  return EventPresenter::tr("Joined Private Channel: %1");
}

// A user on Diablo II, by the product the chat event names in reading order:
// "D2DV" for the original game, "D2XP" for the expansion.
bool onDiablo(const QByteArray& Product) { return Product == "D2XP" || Product == "D2DV"; }

}  // namespace

// For every bot, the old user list is dropped and the join line goes to history. The channel
// caption, user list and chat view change only when this bot is the viewed one. The stored channel
// name stays decoded; shownText is applied only for display.
void EventPresenter::JoinedChannel(int Index, const QByteArray& ChannelName, qint32 flags) {
  const qint16 n = botOf(Index);
  const QString name = decodeText(ChannelName);
  BotData& bot = w.Bots[n];
  bot.ClearUserList();
  bot.channel = name;
  const ChatLine joined = sentenceLine(SteelBlue, joinedSentence(flags), {{Peach, shownText(name)}}, Peach);
  recordInHistory(n, joined);
  if (!w.isViewed(n)) return;
  w.txtchan->setText(shownText(bot.channel));
  w.lstusers->clear();
  show(n, joined);
}

// The entry is built from the icon list and the user. Top-listed users are inserted at row 0, so
// among several of them the latest arrival ends up first.
void EventPresenter::addListedUser(const ChannelUser& user) {
  QListWidgetItem* entry = userListEntry(w.ImgLst, user);
  if (listedAtTop(user.flags))
    w.lstusers->insertItem(0, entry);
  else
    w.lstusers->addItem(entry);
  showSelected(*w.lstusers);
}

// Shared by UserInChannel and UserJoins. The user is always added to the bot's data. The notice
// goes to history only when the bot's EnterLeaveNotices setting is on. The list and channel count
// change only for the viewed bot.
void EventPresenter::userArrives(int Index, const QString& name, qint32 flags, const QByteArray& Product,
                                 const QString& product, qint32 Ping, const QString& notice) {
  const qint16 n = botOf(Index);
  const qint16 icon = ProductIcon(Product, flags);
  const ChannelUser user{name, icon, flags, Ping, product, Product};
  w.Bots[n].AddUser(user);
  const bool notices = w.Settings[n].EnterLeaveNotices;
  const ChatLine line = wholeLine(GrassGreen, notice);
  if (notices) recordInHistory(n, line);
  if (!w.isViewed(n)) return;
  addListedUser(user);
  w.showChannelWithCount();
  if (notices) show(n, line);
}

// For a user already present, the decoded Message is stored as the user's product description and
// also fills the notice.
void EventPresenter::UserInChannel(int Index, const QByteArray& Username, qint32 flags, const QByteArray& Message,
                                   qint32 Ping, const QByteArray& Product) {
  const qint16 n = botOf(Index);
  const QString name = userName(n, Username, onDiablo(Product));
  const QString description = decodeText(Message);
  userArrives(Index, name, flags, Product, description, Ping,
              tr("%1 is in the channel using %2").arg(shownText(name), shownText(description)));
}

// A joining user is stored with an empty description; here Message only fills the notice.
void EventPresenter::UserJoins(int Index, const QByteArray& Username, qint32 flags, const QByteArray& Message,
                               qint32 Ping, const QByteArray& Product) {
  const QString name = userName(botOf(Index), Username, onDiablo(Product));
  userArrives(Index, name, flags, Product, QString(), Ping,
              tr("%1 has joined the channel using %2").arg(shownText(name), shownText(decodeText(Message))));
}

// The user is removed from the bot's data whether or not the bot is viewed. If the name is not in
// the list (row -1), the list is left unchanged, but the channel count is still refreshed.
void EventPresenter::UserLeaves(int Index, const QByteArray& Username) {
  const qint16 n = botOf(Index);
  const QString name = userName(n, Username);
  w.Bots[n].RemoveUser(name);
  const bool notices = w.Settings[n].EnterLeaveNotices;
  const ChatLine line = wholeLine(GrassGreen, tr("%1 has left the channel.").arg(shownText(name)));
  if (notices) recordInHistory(n, line);
  if (!w.isViewed(n)) return;
  if (const int row = listedRow(*w.lstusers, name); row >= 0) delete w.lstusers->takeItem(row);
  showSelected(*w.lstusers);
  w.showChannelWithCount();
  if (notices) show(n, line);
}

// The product is the first four bytes of Message reversed, so "ABCD" gives "DCBA"; ProductIcon
// then picks the icon from it and the new flags. A listed entry of the viewed bot gets the new
// icon and description. With bit 0x02 set it moves to row 0; otherwise it keeps its row. The bot's
// data is updated last, whether viewed or not.
void EventPresenter::FlagsUpdate(int Index, const QByteArray& Username, qint32 flags, const QByteArray& Message) {
  const qint16 n = botOf(Index);
  const QString name = userName(n, Username);
  QByteArray product = Message.left(4);
  std::reverse(product.begin(), product.end());
  const qint16 icon = ProductIcon(product, flags);
  if (w.isViewed(n)) {
    // A name the list does not show stays unlisted: the list holds the channel's users only.
    if (const int row = listedRow(*w.lstusers, name); row >= 0) {
      QListWidgetItem* entry = w.lstusers->item(row);
      entry->setIcon(w.ImgLst.icon(icon));
      describeListedUser(*entry, flags, product);
      if (flags & 0x02) {
        w.lstusers->insertItem(0, w.lstusers->takeItem(row));
        showSelected(*w.lstusers);
      }
    }
  }
  w.Bots[n].ChangeFlags(flags, name, icon);
}

// Message is decoded once, so the same text is both shown and checked by noteMention.
void EventPresenter::UserTalk(int Index, const QByteArray& Username, const QByteArray& Message) {
  const qint16 n = botOf(Index);
  const QString text = decodeText(Message);
  record(n, {{Teal, shownText(userName(n, Username))},
             {White, QStringLiteral(": ") + shownText(text) + QLatin1String(kLineEnd)}});
  w.noteMention(n, text);
}

void EventPresenter::UserEmote(int Index, const QByteArray& Username, const QByteArray& Message) {
  const qint16 n = botOf(Index);
  const QString text = decodeText(Message);
  record(n, {{Peach, QStringLiteral("*")},
             {DeepBlue, shownText(userName(n, Username)) + QLatin1Char(' ') + shownText(text)},
             {Peach, QStringLiteral("*\r\n")}});
  w.noteMention(n, text);
}

// When whisperToWindow takes the line (returns true), the line does not reach the bot's chat.
// Otherwise it is recorded and noteAttention is called; WhisperToUser never calls noteAttention.
void EventPresenter::WhisperFromUser(int Index, const QByteArray& Username, const QByteArray& Message) {
  const qint16 n = botOf(Index);
  const QString name = userName(n, Username);
  const ChatLine line{{Salmon, tr("From: %1: ").arg(shownText(name))},
                      {White, shownText(decodeText(Message)) + QLatin1String(kLineEnd)}};
  if (w.whisperToWindow(n, Username, name, line, true)) return;
  record(n, line);
  w.noteAttention(n);
}

void EventPresenter::WhisperToUser(int Index, const QByteArray& Username, const QByteArray& Message) {
  const qint16 n = botOf(Index);
  const QString name = userName(n, Username);
  const ChatLine line{{Salmon, tr("To: %1: ").arg(shownText(name))},
                      {White, shownText(decodeText(Message)) + QLatin1String(kLineEnd)}};
  if (w.whisperToWindow(n, Username, name, line, false)) return;
  record(n, line);
}

// ServerInfo, ServerError and SomethingUnknown differ only in colour: each records the decoded
// message for the bot as one whole line.
void EventPresenter::ServerInfo(int Index, const QByteArray& Message) {
  record(botOf(Index), wholeLine(Ochre, shownText(decodeText(Message))));
}

void EventPresenter::ServerError(int Index, const QByteArray& Message) {
  record(botOf(Index), wholeLine(Red, shownText(decodeText(Message))));
}

void EventPresenter::SomethingUnknown(int Index, const QByteArray& UnknownString) {
  record(botOf(Index), wholeLine(White, shownText(decodeText(UnknownString))));
}

}  // namespace dravel
