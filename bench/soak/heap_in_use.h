// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Bytes the process's heap holds in live allocations, in KiB: what resident
// memory would show without the allocator's pools and the sanitizer's
// quarantine, to tell growth from settling.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace soak {

inline long heapInUseKiB() {
#if defined(__SANITIZE_ADDRESS__)
  return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  const struct mallinfo2 info = mallinfo2();
  return long((info.uordblks + info.hblkhd) / 1024);
#endif
}

}  // namespace soak
