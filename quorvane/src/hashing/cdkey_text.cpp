// SPDX-License-Identifier: LGPL-3.0-or-later
#include "hashing/cdkey_text.h"

namespace quorvane {

QByteArray normalizeCdKey(const QByteArray& typed) {
  QByteArray key;
  key.reserve(typed.size());
  for (char c : typed) {
    if (c == '-' || c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    key.append(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return key;
}

}  // namespace quorvane
