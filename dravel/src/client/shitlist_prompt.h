// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dravel {

// Asked before a user of the channel list goes on the shitlist: the reason
// (OK stays greyed without one), and, for a user with a rank or on the
// safelist, a warning that names them, so that one click never turns on a
// moderator.
class ShitlistPrompt : public QDialog {
  Q_OBJECT
public:
  ShitlistPrompt(const QString& account, int rank, bool safelisted, QWidget* parent = nullptr);

  QString reason() const;

private:
  QLineEdit* txtreason;
  QLabel* lblwarning;
  QPushButton* cmdok;
};

}  // namespace dravel
