// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/about_box.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace dravel {

QString dravelVersion() { return QStringLiteral(DRAVEL_VERSION); }

QMessageBox* openAboutBox(QWidget* parent) {
  const QString text =
      QCoreApplication::translate(
          "AboutBox",
          "Dravel %1\n"
          "A chat client for the classic Battle.net chat service.\n\n"
          "Copyright 2026 the Quorvane developers.\n"
          "Dravel is free software under the GNU General Public License, version 3 or later; its connection library "
          "is under the GNU Lesser General Public License, version 3 or later. There is no warranty.\n\n"
          "Built with Qt %2, running on Qt %3.")
          .arg(dravelVersion(), QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion()));
  auto* box = new QMessageBox(QMessageBox::Information, QCoreApplication::translate("AboutBox", "About Dravel"), text,
                              QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("aboutBox"));
  box->setTextFormat(Qt::PlainText);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return box;
}

}  // namespace dravel
