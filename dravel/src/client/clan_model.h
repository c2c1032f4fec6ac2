// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QString>

namespace dravel {

class ImageList;

// One member of the bot's clan.
struct ClanMember {
  QString name;
  qint32 rank = 0;  // 0 initiate, 1 peon, 2 grunt, 3 shaman, 4 chieftain
  bool online = false;
  QString location;    // the channel or game; may be empty
  QByteArray product;  // in reading order when known, "WAR3"
};

// The clan's members, highest rank first and by name within a rank: the
// product's image, the name, the rank and where the member is, offline
// members greyed.
class ClanModel : public QAbstractListModel {
  Q_OBJECT
public:
  static constexpr int NameRole = Qt::UserRole + 1;
  static constexpr int RankRole = Qt::UserRole + 2;
  static constexpr qint32 kShaman = 3;
  static constexpr qint32 kChieftain = 4;

  explicit ClanModel(const ImageList& images, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void clear();
  // A member listed, changed or new: kept in its place by rank and name.
  void put(const ClanMember& member);
  void remove(const QString& name);
  // The member's row; -1 when not a member.
  int rowOf(const QString& name) const;
  const QList<ClanMember>& members() const { return rows; }

  // "Chieftain", "Shaman", "Grunt", "Peon", "Initiate"; a rank no server
  // gives reads as its number.
  static QString rankName(qint32 rank);

private:
  const ImageList& images;
  QList<ClanMember> rows;
};

}  // namespace dravel
