// SPDX-License-Identifier: LGPL-3.0-or-later
// 26-character keys (Warcraft III). The characters (base 25) are spread as 52
// base-5 digits over a 128-bit number, whose low 120 bits are then mixed twice:
// every 4-bit group is run through a chain of 16-entry permutations, one
// permutation per group, and the bits are shuffled by a fixed stride. The result
// holds product (top bits), public (26 bits) and a 10-byte private value.

#include "hashing/key_decoders.h"
#include "hashing/little_endian.h"

#include <array>
#include <string>

namespace quorvane::keys {

namespace {

constexpr qsizetype kLength = 26;
constexpr char kAlphabet[] = "246789BCDEFGHJKMNPRTVWXYZ";
constexpr int kDigits = 2 * kLength;  // base-5 digits
constexpr int kGroups = 30;           // 4-bit groups that are mixed
constexpr int kMixedBits = 4 * kGroups;

// Group g of the number goes through row g; each row is a permutation of 0..15.
constexpr std::array<const char*, kGroups> kPermutations{
    "947FDA3B12C86E50", "9B548F1E7032A6DC", "CE149FABD6087253", "B25ED3901F7CA648", "6245B8CEDF71A039",
    "54EC76DAF2910B83", "C78FB059DA6E2431", "3AE81B542FDC6790", "CD1F8E5B3A907246", "DA7E16B8FC523049",
    "3E75BF8C1A4D0692", "B69418AD7E0CF235", "C78D3B0E6F94A152", "C6D9B012F734AE85", "3615BC80FE947AD2",
    "A7BF280DEC169354", "ABD4385910FC7E26", "B4DF163E7AC89250", "96701AD23EFC5B48", "DE56198C2F37B40A",
    "9F4016AE237D5B8C", "3E1A2C84B7D0F695", "72C6A8B0F43E91D5", "C459A28D3F1E67B0", "A8ED9F30461C7B25",
    "3C4A2FDE705816B9", "AC109EDB37F85246", "EA18765C2F0D3B49", "38E079FC16D25AB4", "3AC4DB9EF6172058",
};

int permute(int group, int value) {
  const char c = kPermutations[group][value];
  return c <= '9' ? c - '0' : c - 'A' + 10;
}

// A 128-bit number as four 32-bit words, least significant first.
using Number = std::array<quint32, 4>;

int groupOf(const Number& n, int g) { return static_cast<int>((n[g / 8] >> (4 * (g % 8))) & 0xF); }

void setGroup(Number& n, int g, int value) {
  const int shift = 4 * (g % 8);
  n[g / 8] = (n[g / 8] & ~(0xFu << shift)) | (static_cast<quint32>(value) << shift);
}

bool bitOf(const Number& n, int b) { return (n[b / 32] >> (b % 32)) & 1; }

void setBit(Number& n, int b, bool value) {
  n[b / 32] = (n[b / 32] & ~(1u << (b % 32))) | (static_cast<quint32>(value) << (b % 32));
}

// n = n * 5 + digit. The carry out of adding the incoming carry to a word is
// dropped, as the decoder BNLS runs does (it only matters for a word within 4 of
// overflowing).
void multiplyAdd(Number& n, quint32 digit) {
  quint32 carry = digit;
  for (quint32& word : n) {
    const quint64 product = static_cast<quint64>(word) * 5;
    word = static_cast<quint32>(product) + carry;
    carry = static_cast<quint32>(product >> 32);
  }
}

void mixGroups(Number& n) {
  for (int g = kGroups - 1; g >= 0; --g) {
    int value = groupOf(n, g);
    for (int other = kGroups - 1; other >= 0; --other)
      if (other != g) value = permute(g, groupOf(n, other) ^ permute(g, value));
    setGroup(n, g, permute(g, value));
  }
}

void shuffleBits(Number& n) {
  const Number source = n;
  for (int b = 0; b < kMixedBits; ++b) setBit(n, b, bitOf(source, (11 * b) % kMixedBits));
}

}  // namespace

CdKeyDecoding decodeAlphabetic26Key(const QByteArray& key) {
  if (key.size() != kLength) return {CdKeyError::WrongLength, {}};

  std::array<quint8, kDigits> digits{};
  int first = 0x21;
  for (int i = 0; i < kLength; ++i) {
    const char* found = std::char_traits<char>::find(kAlphabet, sizeof(kAlphabet) - 1, key[i]);
    if (!found) return {CdKeyError::BadCharacter, {}};
    const int value = static_cast<int>(found - kAlphabet);
    const int high = (first + 0x7B5) % kDigits;
    first = (high + 0x7B5) % kDigits;
    digits[high] = static_cast<quint8>(value / 5);
    digits[first] = static_cast<quint8>(value % 5);
  }

  Number n{};
  for (int i = kDigits - 1; i >= 0; --i) multiplyAdd(n, digits[i]);
  mixGroups(n);
  shuffleBits(n);

  DecodedCdKey decoded;
  decoded.keyLength = kLength;
  decoded.product = n[3] >> 10;
  decoded.publicValue = ((n[3] & 0x3FF) << 16) | (n[2] >> 16);
  // The low half of the third word, then the second and the first word.
  decoded.privateValue = littleEndianDword(n[2]).left(2) + littleEndianDword(n[1]) + littleEndianDword(n[0]);
  return {CdKeyError::None, decoded};
}

}  // namespace quorvane::keys
