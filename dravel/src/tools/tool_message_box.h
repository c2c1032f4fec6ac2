// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace dravel {

// The network tools report a socket library that does not work in modal boxes
// titled with the program's name. Tests replace the box with a recorder.
enum class ToolBoxIcon { None, Warning };

using ToolMessageBoxHook = std::function<void(const QString& text, ToolBoxIcon icon)>;

// An empty hook restores the real modal box.
void setToolMessageBoxHook(ToolMessageBoxHook hook);
void showToolMessageBox(const QString& text, ToolBoxIcon icon);

}  // namespace dravel
