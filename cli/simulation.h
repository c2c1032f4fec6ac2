// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli_options.h"

namespace cli {

// Raises one chat event through the component's SimulateEvent (no connection;
// flags and ping 0) and prints the events it raises. Returns the exit status.
int runSimulation(const SimulateRequest& request, bool debug);

}  // namespace cli
