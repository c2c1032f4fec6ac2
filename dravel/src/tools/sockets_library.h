// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace dravel {

// Starting and stopping the platform's socket library around each network tool.
// POSIX systems need no start, so by default both always succeed; the seam lets
// a test play a library that refuses to start, with the boxes the user then sees.
struct SocketsStartup {
  int error = 0;  // nonzero: the library did not start at all
  int major = 1;  // the version granted
  int minor = 1;
  int maxSockets = 1;
};

struct SocketsLibrary {
  std::function<SocketsStartup()> start;
  std::function<int()> stop;  // 0, or the failure code
};

// An empty member restores the default for it.
void setSocketsLibrary(SocketsLibrary library);

// True when the library is usable; otherwise the user has seen why in a box.
bool SocketsInitialize();
void SocketsCleanup();

}  // namespace dravel
