// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <keeper/entry.h>

#include <QAbstractTableModel>

#include <vector>

namespace dravel {

// The users database's entries as a table: name or pattern, rank, flags,
// reason, added by, added at. The sort role gives each column's value as it
// sorts (ranks and times as numbers, names without regard to case).
class UsersModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { Name, Rank, Flags, Reason, AddedBy, AddedAt, ColumnCount };
  static constexpr int SortRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;

  // Replaces the entries; rows whose entry is unchanged stay as they were, so a
  // selection survives a change made elsewhere.
  void setEntries(std::vector<keeper::Entry> entries);
  const keeper::Entry& entry(int row) const { return entries_[size_t(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  static QString flagsText(const keeper::Entry& entry);
  static QString timeText(qint64 msecsSinceEpoch);
  // Who made an entry or a ban as shown: the owner as "owner", however it was kept.
  static QString authorText(const QByteArray& author);

private:
  std::vector<keeper::Entry> entries_;
};

}  // namespace dravel
