// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

namespace quorvane {

struct Session;

// A logon that cannot go on (version or CD-key refused, bad password, refused
// password change): the component closes BNLS first, then Battle.net.
void endLogon(Session& s);

}  // namespace quorvane
