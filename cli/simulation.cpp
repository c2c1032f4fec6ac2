// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation.h"

#include "event_printer.h"
#include "exit_codes.h"

#include <quorvane/quorvane.h>

namespace cli {

int runSimulation(const SimulateRequest& request, bool debug) {
  Quorvane component;
  printEvents(component, debug);
  QByteArray type = request.type;
  QByteArray message = request.message;
  component.SimulateEvent(0, type, message, request.username, 0, 0);
  return kExitOk;
}

}  // namespace cli
