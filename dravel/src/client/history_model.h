// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <keeper/rule.h>

#include <QAbstractTableModel>

#include <vector>

namespace dravel {

// The record of removals and changes in the users database as a table: when,
// what happened, who did it, to whom, where, why, and which bot. The sort
// role gives the time as a number (ties in the order the rows were written)
// and text without regard to case.
class HistoryModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { When, Action, Actor, Target, Channel, Reason, Bot, ColumnCount };
  static constexpr int SortRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;

  // Replaces the rows (as the store reads them, newest first).
  void setRows(std::vector<keeper::HistoryRow> rows);
  // The newest row's Id, 0 when there is none.
  qint64 newest() const { return rows_.empty() ? 0 : rows_.front().Id; }
  const keeper::HistoryRow& row(int at) const { return rows_[size_t(at)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  std::vector<keeper::HistoryRow> rows_;
};

}  // namespace dravel
