// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

namespace quorvane {

// 0x2A: whether the account was created (status 1) or not (status 0).
// Nothing when the reply is too short to hold its status.
std::optional<bool> readAccountCreated(const QByteArray& frame);

}  // namespace quorvane
