// SPDX-License-Identifier: LGPL-3.0-or-later
#include "hashing/cdkey_block.h"

#include "hashing/broken_sha1.h"
#include "hashing/little_endian.h"
#include "hashing/sha1.h"

#include <QRandomGenerator>

namespace quorvane {

QByteArray keyBlock(const DecodedCdKey& key, quint32 clientToken, quint32 serverToken) {
  const QByteArray values = littleEndianDword(key.product) + littleEndianDword(key.publicValue);
  const QByteArray tokens = littleEndianDword(clientToken) + littleEndianDword(serverToken);
  const QByteArray hash = key.keyLength == 26 ? sha1(tokens + values + key.privateValue)
                                              : brokenSha1(tokens + values + littleEndianDword(0) + key.privateValue);
  return littleEndianDword(key.keyLength) + values + littleEndianDword(0) + hash;
}

std::optional<QByteArray> keyBlock(const QByteArray& key, quint32 clientToken, quint32 serverToken) {
  const CdKeyDecoding decoding = decodeCdKey(key);
  if (!decoding) return std::nullopt;
  return keyBlock(decoding.key, clientToken, serverToken);
}

quint32 newClientToken() { return QRandomGenerator::system()->generate(); }

}  // namespace quorvane
