// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <keeper/entry.h>

#include <QAbstractTableModel>

#include <vector>

namespace dravel {

// The keepers' bans in the users database as a table: channel, name, who
// banned and when, and the reason, as stored. The sort role gives times as
// numbers and text without regard to case.
class BansModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { Channel, Name, BannedBy, BannedAt, Reason, ColumnCount };
  static constexpr int SortRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;

  // Replaces the bans, kept by channel and then name.
  void setBans(std::vector<keeper::Ban> bans);
  const keeper::Ban& ban(int row) const { return bans_[size_t(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  std::vector<keeper::Ban> bans_;
};

}  // namespace dravel
