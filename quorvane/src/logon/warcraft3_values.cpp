// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/account_packets.h"
#include "bnls/bnls_replies.h"
#include "logon/bnls_reply_handlers.h"
#include "session/session.h"

namespace quorvane {

// The Warcraft III logon values BNLS computes go to Battle.net unchanged:
// 0x02 → packet 0x53, 0x03 → packet 0x54, 0x04 → packet 0x52. A reply shorter
// than its values is not passed on.
bool handleWarcraft3Reply(Session& s, const QByteArray& message) {
  const std::optional<Warcraft3Values> v = readWarcraft3Reply(message);
  if (v) sendWarcraft3Values(s.buffer, *s.wsBnet, v->packet, v->values, s.settings.Username, v->withUsername);
  return true;
}

}  // namespace quorvane
