// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include "hashing/nls_srp.h"

#include <QByteArray>

#include <memory>
#include <optional>

namespace quorvane {

// What local hashing keeps during a logon, and the random values a test may fix
// to replay one (left unset, each logon draws fresh ones).
struct LocalHashingState {
  // From the logon type in the server's 0x50: 1 is revision 1, anything else Warcraft III's revision 2.
  NlsRevision revision = NlsRevision::Two;
  // The Warcraft III logon under way: it holds the private value a until the
  // server has proved itself in 0x54.
  std::unique_ptr<NlsClient> nls;

  std::optional<quint32> fixedClientToken;
  QByteArray fixedSalt;          // 32 bytes, for the Warcraft III account creation
  QByteArray fixedPrivateValue;  // the Warcraft III logon's a
};

}  // namespace quorvane
