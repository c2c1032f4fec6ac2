// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli_options.h"

namespace cli {

// quorvane-cli --copy-users FROM TO: copies one users database into another,
// empty one (TO is made when it is a missing file) and prints what it copied,
//   copied N entries, N bans, N mails and N script values from FROM to TO
// (addresses without their passwords). A failure is one line on standard
// error, and the exit status kExitUsage.
int copyUsers(const CopyUsersRequest& request);

}  // namespace cli
