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

  // Users are keyed by name without "*", regardless of letter case, and kept
  // in the order they were added.
  void AddUser(const ChannelUser& Userdata);  // a held key keeps its record
  void RemoveUser(const QString& name);
  // Sets flags and icon and moves the user to the end; an unknown name changes nothing.
  void ChangeFlags(qint32 Flags, const QString& username, qint16 icon);
  qint32 UserCount() const;
  void ClearUserList();
  // The record under the key `username` as given ("*" kept); empty when not held.
  ChannelUser getuserd(const QString& username) const;
  QList<ChannelUser> users() const;  // oldest first

  // Rebuilds the list: users with flag 0x01 or 0x02 at the top, in reverse
  // order, the others after them in order.
  void FillUserList(QListWidget& lstusers, const ImageList& ImgLst) const;

  // Appends one history entry; a full history drops its two oldest first.
  void addbuffer(const ChatLine& saElements);
  const QList<ChatLine>& history() const { return chat; }
  // Clears the chat view and replays the history (entries of one to four runs).
  void FillChat(QTextEdit& RTBc) const;

private:
  static QString keyOf(const QString& name);

  std::map<quint64, ChannelUser> order;  // by insertion sequence
  QHash<QString, quint64> sequenceOf;    // key -> insertion sequence
  quint64 nextSequence = 0;
  QList<ChatLine> chat;
};

}  // namespace dravel
