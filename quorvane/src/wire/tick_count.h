// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace quorvane {

// Milliseconds on the system's monotonic clock, wrapping at 32 bits.
quint32 tickCount();

}  // namespace quorvane
