// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

class QuorvanePrivate;

namespace quorvane {

// Connects the three sockets' notifications to the logon and chat handlers.
void wireSockets(QuorvanePrivate& d);

}  // namespace quorvane
