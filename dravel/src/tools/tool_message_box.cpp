// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/tool_message_box.h"

#include <QMessageBox>

namespace dravel {

namespace {

ToolMessageBoxHook& hook() {
  static ToolMessageBoxHook h;
  return h;
}

}  // namespace

void setToolMessageBoxHook(ToolMessageBoxHook h) { hook() = std::move(h); }

void showToolMessageBox(const QString& text, ToolBoxIcon icon) {
  if (hook()) {
    hook()(text, icon);
    return;
  }
  QMessageBox box(icon == ToolBoxIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, QStringLiteral("Dravel"),
                  text, QMessageBox::Ok);
  box.exec();
}

}  // namespace dravel
