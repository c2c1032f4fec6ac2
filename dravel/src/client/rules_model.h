// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <keeper/rule.h>

#include <QAbstractTableModel>

#include <vector>

namespace dravel {

// The keepers' rules in the users database as a table: the kind, its value
// (the pattern, product, ...), limit and window where the kind has them, the
// reason, who added it and when. The sort role gives numbers and times as
// numbers and text without regard to case.
class RulesModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Column { Kind, Value, Limit, Window, Reason, AddedBy, AddedAt, ColumnCount };
  static constexpr int SortRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;

  // Replaces the rules, kept in the order they were added.
  void setRules(std::vector<keeper::Rule> rules);
  const keeper::Rule& rule(int row) const { return rules_[size_t(row)]; }

  // The kind as the window names it ("Phrase", "Flood", ...), translated.
  static QString kindText(keeper::Rule::Kind kind);
  // The limit and window as the kind reads them ("400 ms", "5 lines", ""),
  // empty where the kind has none.
  static QString limitText(const keeper::Rule& rule);
  static QString windowText(const keeper::Rule& rule);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
  std::vector<keeper::Rule> rules_;
};

}  // namespace dravel
