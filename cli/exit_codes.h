// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace cli {

// The console host's exit status.
enum ExitCode : int {
  kExitOk = 0,              // input ended (or --help, --simulate)
  kExitLogonFailed = 1,     // the logon failed (LogonFailed)
  kExitUsage = 2,           // bad command line or settings file
  kExitConnectionLost = 3,  // the server ended the connection after logging on
  kExitNotDelivered = 4,    // lines read were not delivered: nothing left for --send-timeout seconds,
                            // or the full send queue refused some
};

}  // namespace cli
