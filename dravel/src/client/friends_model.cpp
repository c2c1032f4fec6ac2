// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/friends_model.h"

#include "client/image_list.h"
#include "client/user_list_entry.h"
#include "settings/bot_settings.h"

#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace dravel {

namespace {

// Offline rows keep their text in line with the others: an empty image of the same size.
QIcon noImage() {
  QPixmap blank(ImageList::kSize);
  blank.fill(Qt::transparent);
  return QIcon(blank);
}

}  // namespace

FriendsModel::FriendsModel(const ImageList& imageList, QObject* parent)
    : QAbstractListModel(parent), images(imageList) {}

int FriendsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows.size()); }

QString FriendsModel::whereIs(const Friend& f) {
  QString where;
  switch (f.locationId) {
    case 0: return tr("offline");
    case 1: where = tr("not in chat"); break;
    case 2: where = tr("in chat"); break;
    case 3: where = tr("in a public game"); break;
    case 4: where = tr("in a private game"); break;
    case 5: where = tr("in a private game, mutual"); break;
    default: where = f.location; break;
  }
  if (!f.locationName.isEmpty()) where += QStringLiteral(" (") + f.locationName + QLatin1Char(')');
  return where;
}

QVariant FriendsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows.size()) return {};
  const Friend& f = rows[index.row()];
  const QString where = whereIs(f);
  const QString status = f.status.isEmpty() ? QString() : QStringLiteral(", ") + f.status;
  switch (role) {
    case Qt::DisplayRole: return tr("%1 - %2%3").arg(f.account, where, status);
    case Qt::DecorationRole: return f.online() ? images.icon(ProductIcon(f.product, 0)) : noImage();
    case Qt::ForegroundRole:
      if (!f.online()) return QBrush(QColor(140, 140, 140));
      return {};
    case Qt::AccessibleTextRole:
      return (f.online() ? spokenUser(f.account, 0, f.product) : f.account) + QStringLiteral(", ") + where + status;
    case Qt::ToolTipRole: return where + status;
    case AccountRole: return f.account;
    default: return {};
  }
}

void FriendsModel::clear() {
  if (rows.isEmpty()) return;
  beginResetModel();
  rows.clear();
  endResetModel();
}

void FriendsModel::listed(qint32 entry, const Friend& f) {
  if (entry >= 0 && entry < rows.size()) {
    rows[entry] = f;
    emit dataChanged(index(entry), index(entry));
    return;
  }
  added(f);
}

bool FriendsModel::update(qint32 entry, const Friend& f) {
  if (entry < 0 || entry >= rows.size()) return false;
  Friend& held = rows[entry];
  const bool cameOnline = !held.online() && f.online();
  const QString account = f.account.isEmpty() ? held.account : f.account;
  held = f;
  held.account = account;
  emit dataChanged(index(entry), index(entry));
  return cameOnline;
}

void FriendsModel::added(const Friend& f) {
  const int at = int(rows.size());
  beginInsertRows({}, at, at);
  rows.append(f);
  endInsertRows();
}

void FriendsModel::removed(qint32 entry, const QString& account) {
  if (entry < 0 || entry >= rows.size()) {
    entry = -1;
    for (int i = 0; i < rows.size() && !account.isEmpty(); ++i)
      if (rows[i].account.compare(account, Qt::CaseInsensitive) == 0) entry = i;
    if (entry < 0) return;
  }
  beginRemoveRows({}, entry, entry);
  rows.removeAt(entry);
  endRemoveRows();
}

void FriendsModel::moved(qint32 from, qint32 to) {
  if (from < 0 || to < 0 || from >= rows.size() || to >= rows.size() || from == to) return;
  // The view's destination is the row the moved one goes before, counted before the move.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  rows.move(from, to);
  endMoveRows();
}

}  // namespace dravel
