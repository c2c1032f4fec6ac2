// SPDX-License-Identifier: LGPL-3.0-or-later
#include <quorvane/message_box.h>

#include <cstdio>

namespace quorvane {

namespace {
MessageBoxHook& hook() {
  static MessageBoxHook installed;
  return installed;
}
}  // namespace

void setMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }

void showMessageBox(const QString& text, const QString& title) {
  if (hook()) {
    hook()(text, title);
    return;
  }
  std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

}  // namespace quorvane
