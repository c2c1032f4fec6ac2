// SPDX-License-Identifier: LGPL-3.0-or-later
#include "wire/tick_count.h"

#include <chrono>

namespace quorvane {

quint32 tickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<quint32>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace quorvane
