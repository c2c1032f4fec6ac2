// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/account_replies.h"

#include "wire/byte_functions.h"

namespace quorvane {

std::optional<bool> readAccountCreated(const QByteArray& frame) {
  if (frame.size() < 8) return std::nullopt;
  return dwordAt(frame, 4) != 0;
}

}  // namespace quorvane
