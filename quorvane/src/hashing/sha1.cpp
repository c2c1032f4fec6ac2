// SPDX-License-Identifier: LGPL-3.0-or-later
#include "hashing/sha1.h"

#include <openssl/sha.h>

namespace quorvane {

QByteArray sha1(const QByteArray& data) {
  QByteArray digest(SHA_DIGEST_LENGTH, '\0');
  SHA1(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()),
       reinterpret_cast<unsigned char*>(digest.data()));
  return digest;
}

}  // namespace quorvane
