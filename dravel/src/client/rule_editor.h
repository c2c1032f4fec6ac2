// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <keeper/rule.h>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace dravel {

// Edits one of the keepers' rules: its kind, and the fields that kind reads
// (a pattern, a product, which products and the least level, the highest ping,
// the minutes of silence, lines or joins within seconds), and the reason
// given with the removal. Only the fields of the chosen kind show; OK stays
// greyed while one it needs is empty.
class RuleEditor : public QDialog {
  Q_OBJECT
public:
  RuleEditor(const keeper::Rule& rule, QWidget* parent = nullptr);

  // The rule as edited, unused fields cleared; its number, who added it and
  // when are the caller's to set.
  keeper::Rule edited() const;

private:
  keeper::Rule::Kind kind() const;
  void kindChanged();
  void check();

  keeper::Rule rule_;
  QComboBox* cbokind;
  QLabel* lblhint;
  QLineEdit* txtvalue;
  QComboBox* cbochoice;
  QCheckBox* chknoudp;
  QSpinBox* spnlimit;
  QSpinBox* spnwindow;
  QLineEdit* txtreason;
  QPushButton* cmdok;
  QFormLayout* form_;
};

}  // namespace dravel
