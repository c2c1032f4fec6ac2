// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>

namespace dravel {

class ImageList;

// One entry of the account's friends list, as the server last told it.
struct Friend {
  QString account;
  qint32 locationId = 0;  // 0 offline, 1 not in chat, 2 in chat, 3 public game, 4 and 5 private game
  QString location;       // the server's phrase for it, used for an id this list does not know
  QString locationName;   // the channel or game
  QString status;         // "mutual, away"; empty for none
  QByteArray product;     // in reading order, "WAR3"; empty offline
  bool online() const { return locationId != 0; }
};

// The bot's friends in the server's order: the product's image, the name,
// where the friend is and the friend's status, offline friends greyed.
class FriendsModel : public QAbstractListModel {
  Q_OBJECT
public:
  static constexpr int AccountRole = Qt::UserRole + 1;

  explicit FriendsModel(const ImageList& images, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The server's answers. Entries are places from 0; an entry outside the
  // list changes nothing, except a listed or added one, which goes at the end.
  void clear();
  void listed(qint32 entry, const Friend& f);
  // True when the friend was offline and is now online.
  bool update(qint32 entry, const Friend& f);
  void added(const Friend& f);
  void removed(qint32 entry, const QString& account);
  void moved(qint32 from, qint32 to);

  const QList<Friend>& friends() const { return rows; }
  // Where the friend is, in words: "offline", "in chat (Clan Rwn)", "in a public game (ladder)".
  static QString whereIs(const Friend& f);

private:
  const ImageList& images;
  QList<Friend> rows;
};

}  // namespace dravel
