// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <quorvane/quorvane_export.h>

#include <QString>

#include <functional>

namespace quorvane {

// The component's only user interface of its own is a modal error box. The host
// installs a hook that shows it and returns when the user has dismissed it.
// Without a hook the text goes to standard error and the component goes on.
using MessageBoxHook = std::function<void(const QString& text, const QString& title)>;

QUORVANE_EXPORT void setMessageBoxHook(MessageBoxHook hook);
QUORVANE_EXPORT void showMessageBox(const QString& text, const QString& title);

}  // namespace quorvane
