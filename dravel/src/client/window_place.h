// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace dravel {

// The file that keeps the main window's size and place between runs: Dravel's
// own, in the user's configuration folder (~/.config/Dravel/window.ini), apart
// from Config.ini, which the classic programs share.
QString defaultWindowPlaceFile();

}  // namespace dravel
