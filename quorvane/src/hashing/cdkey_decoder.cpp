// SPDX-License-Identifier: LGPL-3.0-or-later
#include "hashing/cdkey_decoder.h"

#include "hashing/cdkey_text.h"
#include "hashing/key_decoders.h"

namespace quorvane {

CdKeyDecoding decodeCdKey(const QByteArray& typedKey) {
  const QByteArray key = normalizeCdKey(typedKey);
  switch (key.size()) {
    case 13: return keys::decodeNumericKey(key);
    case 16: return keys::decodeAlphabetic16Key(key);
    case 26: return keys::decodeAlphabetic26Key(key);
    default: return {CdKeyError::WrongLength, {}};
  }
}

}  // namespace quorvane
