// SPDX-License-Identifier: LGPL-3.0-or-later
// 16-character keys (Warcraft II, Diablo II, Lord of Destruction). Each pair of
// characters (base 24) becomes two hexadecimal digits and one bit of an 8-bit
// check; the 16 digits must hash to that check. The digits are then swapped
// about, partly XOR-ed with a fixed constant, and read as hexadecimal: product
// (2 digits), public (6), private (8).

#include "hashing/key_decoders.h"
#include "hashing/little_endian.h"

#include <array>

namespace quorvane::keys {

namespace {

constexpr qsizetype kLength = 16;
constexpr char kAlphabet[] = "246789BCDEFGHJKMNPRTVWXZ";
constexpr int kBase = sizeof(kAlphabet) - 1;

int alphabetIndex(char c) {
  for (int i = 0; i < kBase; ++i)
    if (kAlphabet[i] == c) return i;
  return -1;
}

char hexDigit(int value) { return "0123456789ABCDEF"[value & 0xF]; }

int hexValue(char digit) { return digit <= '9' ? digit - '0' : digit - 'A' + 10; }

quint32 hexadecimal(const std::array<char, kLength>& digits, int from, int to) {
  quint32 value = 0;
  for (int i = from; i < to; ++i) value = (value << 4) | static_cast<quint32>(hexValue(digits[i]));
  return value;
}

}  // namespace

CdKeyDecoding decodeAlphabetic16Key(const QByteArray& key) {
  if (key.size() != kLength) return {CdKeyError::WrongLength, {}};
  std::array<int, kLength> values{};
  for (int i = 0; i < kLength; ++i) {
    values[i] = alphabetIndex(key[i]);
    if (values[i] < 0) return {CdKeyError::BadCharacter, {}};
  }

  std::array<char, kLength> digits{};
  quint32 expectedCheck = 0;
  for (int pair = 0; pair < kLength / 2; ++pair) {
    int n = values[2 * pair] * kBase + values[2 * pair + 1];
    if (n >= 0x100) {
      n -= 0x100;
      expectedCheck |= 1u << pair;
    }
    // A pair worth 0x200 or more keeps only its low byte here, as BNLS decodes it.
    digits[2 * pair] = hexDigit(n >> 4);
    digits[2 * pair + 1] = hexDigit(n);
  }
  quint32 check = 3;
  for (char digit : digits) check += static_cast<quint32>(hexValue(digit)) ^ (check * 2);
  if ((check & 0xFF) != expectedCheck) return {CdKeyError::BadChecksum, {}};

  for (int i = kLength - 1; i >= 0; --i) std::swap(digits[i], digits[(i + 7) % kLength]);
  quint32 mask = 0x13AC9741u;
  for (int i = kLength - 1; i >= 0; --i) {
    char& c = digits[i];
    if (c <= '7') {
      c = static_cast<char>(c ^ (mask & 7));
      mask >>= 3;
    } else if (c < 'A') {
      c = static_cast<char>(c ^ (i & 1));
    }
  }

  DecodedCdKey decoded;
  decoded.keyLength = kLength;
  decoded.product = hexadecimal(digits, 0, 2);
  decoded.publicValue = hexadecimal(digits, 2, 8);
  decoded.privateValue = littleEndianDword(hexadecimal(digits, 8, 16));
  return {CdKeyError::None, decoded};
}

}  // namespace quorvane::keys
