// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;

namespace dravel {

// Runs `work` on a thread of its own pool, then `done` on the thread of
// `receiver` (the window's), unless `receiver` is gone by then. Work still
// running when the program ends is waited for as the application object goes.
void runInBackground(QObject* receiver, std::function<void()> work, std::function<void()> done);

}  // namespace dravel
