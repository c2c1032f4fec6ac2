// SPDX-License-Identifier: LGPL-3.0-or-later
#include "logon/end_logon.h"

#include "session/session.h"

namespace quorvane {

void endLogon(Session& s) {
  s.wsBNLS->close();
  s.wsBnet->close();
}

}  // namespace quorvane
