// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace dravel {

// Where Config.ini lives: in the program's folder when a file can be created
// there, otherwise (an installed copy) in the per-user configuration folder,
// which is created when missing, so settings are never silently lost.
QString ConfigFilePath(const QString& programFolder, const QString& userFolder);

// The same for this program: its own folder, else <user config>/Dravel.
QString ConfigFilePath();

}  // namespace dravel
