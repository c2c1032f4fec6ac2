// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/clan_model.h"

#include "client/image_list.h"
#include "client/user_list_entry.h"
#include "settings/bot_settings.h"

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <algorithm>

namespace dravel {

namespace {

QIcon noImage() {
  QPixmap blank(ImageList::kSize);
  blank.fill(Qt::transparent);
  return QIcon(blank);
}

// Higher rank first, then by name regardless of letter case.
bool before(const ClanMember& a, const ClanMember& b) {
  if (a.rank != b.rank) return a.rank > b.rank;
  return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
}

}  // namespace

ClanModel::ClanModel(const ImageList& imageList, QObject* parent) : QAbstractListModel(parent), images(imageList) {}

int ClanModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows.size()); }

QString ClanModel::rankName(qint32 rank) {
  switch (rank) {
    case 0: return tr("Initiate");
    case 1: return tr("Peon");
    case 2: return tr("Grunt");
    case 3: return tr("Shaman");
    case 4: return tr("Chieftain");
    default: return tr("rank %1").arg(rank);
  }
}

QVariant ClanModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows.size()) return {};
  const ClanMember& m = rows[index.row()];
  const QString where = !m.online              ? tr("offline")
                        : m.location.isEmpty() ? tr("online")
                                               : tr("online (%1)").arg(m.location);
  switch (role) {
    case Qt::DisplayRole: return tr("%1 - %2, %3").arg(m.name, rankName(m.rank), where);
    case Qt::DecorationRole:
      if (!m.online) return noImage();
      return images.icon(m.product.isEmpty() ? ImageList::kUnknown : ProductIcon(m.product, 0));
    case Qt::ForegroundRole:
      if (!m.online) return QBrush(QColor(140, 140, 140));
      return {};
    case Qt::AccessibleTextRole:
      return tr("%1, %2, %3")
          .arg(m.online && !m.product.isEmpty() ? spokenUser(m.name, 0, m.product) : m.name, rankName(m.rank), where);
    case Qt::ToolTipRole: return where;
    case NameRole: return m.name;
    case RankRole: return m.rank;
    default: return {};
  }
}

void ClanModel::clear() {
  if (rows.isEmpty()) return;
  beginResetModel();
  rows.clear();
  endResetModel();
}

int ClanModel::rowOf(const QString& name) const {
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void ClanModel::put(const ClanMember& member) {
  if (member.name.isEmpty()) return;
  const int held = rowOf(member.name);
  QList<ClanMember> others = rows;
  if (held >= 0) others.removeAt(held);
  const int at = int(std::lower_bound(others.begin(), others.end(), member, before) - others.begin());
  if (held == at) {
    rows[at] = member;
    emit dataChanged(index(at), index(at));
    return;
  }
  if (held >= 0) {
    // The destination counts rows before the move: past the held row, one more.
    beginMoveRows({}, held, held, {}, at > held ? at + 1 : at);
    rows.move(held, at);
    rows[at] = member;
    endMoveRows();
    emit dataChanged(index(at), index(at));
    return;
  }
  beginInsertRows({}, at, at);
  rows.insert(at, member);
  endInsertRows();
}

void ClanModel::remove(const QString& name) {
  const int at = rowOf(name);
  if (at < 0) return;
  beginRemoveRows({}, at, at);
  rows.removeAt(at);
  endRemoveRows();
}

}  // namespace dravel
