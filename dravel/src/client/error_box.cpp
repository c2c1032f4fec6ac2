// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/error_box.h"

#include <quorvane/message_box.h>

#include <QApplication>
#include <QMessageBox>

namespace dravel {

void installErrorBox() {
  quorvane::setMessageBoxHook([](const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
  });
}

}  // namespace dravel
