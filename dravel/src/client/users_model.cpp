// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/users_model.h"

#include "settings/text_decoding.h"
#include "tools/display_text.h"

#include <QDateTime>

#include <algorithm>

namespace dravel {

void UsersModel::setEntries(std::vector<keeper::Entry> entries) {
  // Kept in a fixed order (by name), so that the same entries give the same rows.
  std::sort(entries.begin(), entries.end(),
            [](const keeper::Entry& a, const keeper::Entry& b) { return a.Name.toLower() < b.Name.toLower(); });
  if (entries == entries_) return;
  // Rows keep their places when only values changed; otherwise the table is
  // laid out afresh (the view's selection is then restored by name).
  const bool sameNames = entries.size() == entries_.size() &&
                         std::equal(entries.begin(), entries.end(), entries_.begin(),
                                    [](const keeper::Entry& a, const keeper::Entry& b) { return a.Name == b.Name; });
  if (sameNames) {
    entries_ = std::move(entries);
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    return;
  }
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
}

int UsersModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

int UsersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString UsersModel::flagsText(const keeper::Entry& e) {
  QStringList flags;
  if (e.Safelist) flags.append(tr("Safelist"));
  if (e.Shitlist) flags.append(tr("Shitlist"));
  return flags.join(QStringLiteral(", "));
}

QString UsersModel::timeText(qint64 msecs) {
  if (msecs <= 0) return {};
  return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString UsersModel::authorText(const QByteArray& author) {
  // Entries made in the dialog before it wrote the keeper's word read "(owner)".
  if (author == "(owner)") return tr("owner");
  return shownText(decodeText(author), TextPlace::OwnLine);
}

QVariant UsersModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const keeper::Entry& e = entries_[size_t(index.row())];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case Name: return shownText(decodeText(e.Name), TextPlace::OwnLine);
      case Rank: return e.Rank;
      case Flags: return flagsText(e);
      case Reason: return shownText(decodeText(e.Reason), TextPlace::OwnLine);
      case AddedBy: return authorText(e.AddedBy);
      case AddedAt: return timeText(e.AddedAt);
      default: return {};
    }
  }
  if (role == SortRole) {
    switch (index.column()) {
      case Rank: return e.Rank;
      case AddedAt: return e.AddedAt;
      case Flags: return int(e.Safelist) * 2 + int(e.Shitlist);
      default: return data(index, Qt::DisplayRole).toString().toLower();
    }
  }
  if (role == Qt::TextAlignmentRole && index.column() == Rank) return int(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant UsersModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kTitles[] = {QT_TR_NOOP("Name or pattern"), QT_TR_NOOP("Rank"),     QT_TR_NOOP("Flags"),
                                        QT_TR_NOOP("Reason"),          QT_TR_NOOP("Added by"), QT_TR_NOOP("Added at")};
  return section >= 0 && section < ColumnCount ? tr(kTitles[section]) : QVariant();
}

}  // namespace dravel
