// SPDX-License-Identifier: GPL-3.0-or-later
// Statstrings of any content, described as for a user listed in a channel.

#include "statstring/describe_statstring.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray statstring(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QByteArray description;
  quorvane::DescribeStatstring(statstring, description);
  return 0;
}
