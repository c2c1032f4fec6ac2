// SPDX-License-Identifier: LGPL-3.0-or-later
// 13-digit keys (Starcraft, Brood War). The 13th digit checks the other twelve;
// the twelve are then reordered and partly XOR-ed with a fixed constant, and
// read as decimal: product (2 digits), public (7), private (3).

#include "hashing/key_decoders.h"
#include "hashing/little_endian.h"

#include <array>

namespace quorvane::keys {

namespace {

constexpr qsizetype kLength = 13;

// Position in the typed key of each digit of the reordered key.
constexpr std::array<int, 12> kOrder{6, 0, 2, 9, 3, 11, 1, 7, 5, 4, 10, 8};

quint32 decimal(const std::array<char, 12>& digits, int from, int to) {
  quint32 value = 0;
  for (int i = from; i < to; ++i) value = value * 10 + static_cast<quint32>(digits[i] - '0');
  return value;
}

}  // namespace

CdKeyDecoding decodeNumericKey(const QByteArray& key) {
  if (key.size() != kLength) return {CdKeyError::WrongLength, {}};
  for (char c : key)
    if (c < '0' || c > '9') return {CdKeyError::BadCharacter, {}};

  quint32 check = 3;
  for (int i = 0; i < 12; ++i) check += static_cast<quint32>(key[i] - '0') ^ (check * 2);
  if (check % 10 != static_cast<quint32>(key[12] - '0')) return {CdKeyError::BadChecksum, {}};

  std::array<char, 12> digits{};
  quint32 mask = 0x13AC9741u;
  for (int i = 11; i >= 0; --i) {
    char c = key[kOrder[i]];
    if (c <= '7') {
      c = static_cast<char>(c ^ (mask & 7));
      mask >>= 3;
    } else {
      c = static_cast<char>(c ^ (i & 1));
    }
    digits[i] = c;
  }

  DecodedCdKey decoded;
  decoded.keyLength = kLength;
  decoded.product = decimal(digits, 0, 2);
  decoded.publicValue = decimal(digits, 2, 9);
  decoded.privateValue = littleEndianDword(decimal(digits, 9, 12));
  return {CdKeyError::None, decoded};
}

}  // namespace quorvane::keys
