// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client/channel_user.h"
#include "client/chat_line.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>

class QListWidget;
class QTextEdit;

namespace dravel {

class ImageList;

// What one bot knows while it is not on screen: its name and product, its
// channel and users, and its recent chat history.
class BotData {
public:
  static constexpr int kHistoryLimit = 200;

  QString MyName;
  QString Account;  // the account the bot logged on with (a Diablo II bot's MyName may be its character alone)
  QString Product;  // product code in wire order, "RATS", "PX2D", ...
  QString channel;
  bool connected = false;
  qint32 waiting = 0;  // lines in the component's send queue
  // Removed by the user: its number stays taken, so that the bots after it
  // keep theirs, but it is in no menu and never connects.
  bool removed = false;

  // Users are keyed by name without "*", regardless of letter case, and kept
  // in the order they were added.
  void AddUser(const ChannelUser& Userdata);  // a held key keeps its record
  void RemoveUser(const QString& name);
  // Sets flags and icon; an unknown name changes nothing. A user given
  // operator's flag 0x02 moves to the end (to the top of the list, as the
  // window shows it); any other change keeps the user's place.
  void ChangeFlags(qint32 Flags, const QString& username, qint16 icon);
  qint32 UserCount() const;
  void ClearUserList();
  // The record under the key `username` as given ("*" kept); empty when not held.
  ChannelUser getuserd(const QString& username) const;
  QList<ChannelUser> users() const;  // oldest first

  // Rebuilds the list as the window showed it: users who came with flag 0x01
  // or 0x02, or were given 0x02 since, at the top in reverse order, the others
  // after them in order.
  void FillUserList(QListWidget& lstusers, const ImageList& ImgLst) const;

  // Appends one history entry; a full history drops its two oldest first.
  void addbuffer(const ChatLine& saElements);
  const QList<ChatLine>& history() const { return chat; }
  // Clears the chat view and replays the history (entries of one to four
  // runs); the timestamp entries only when `timestamps`.
  void FillChat(QTextEdit& RTBc, bool timestamps = true) const;
  // The time of day entry kept before each line: one white "[hh:mm:ss] " or "[] ".
  static bool isTimestampEntry(const ChatLine& entry);

private:
  static QString keyOf(const QString& name);

  struct Listed {
    ChannelUser user;
    bool atTop = false;  // listed at the top of the channel list
  };
  std::map<quint64, Listed> order;     // by insertion sequence
  QHash<QString, quint64> sequenceOf;  // key -> insertion sequence
  quint64 nextSequence = 0;
  QList<ChatLine> chat;
};

}  // namespace dravel
