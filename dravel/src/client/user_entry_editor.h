// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <keeper/entry.h>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace dravel {

// Edits one entry of the users database: its name or pattern, rank, the two
// lists and the reason. OK stays greyed while the name is empty or holds a
// blank (names never do). An entry on both lists shows a warning: the
// safelist wins, so the shitlist does nothing.
class UserEntryEditor : public QDialog {
  Q_OBJECT
public:
  UserEntryEditor(const keeper::Entry& entry, QWidget* parent = nullptr);

  // The entry as edited; who added it and when are the caller's to set.
  keeper::Entry edited() const;

private:
  void check();

  keeper::Entry entry_;
  QLineEdit* txtname;
  QSpinBox* spnrank;
  QCheckBox* chksafe;
  QCheckBox* chkshit;
  QLineEdit* txtreason;
  QLabel* lblwarning;
  QPushButton* cmdok;
};

}  // namespace dravel
