// SPDX-License-Identifier: LGPL-3.0-or-later
#include "hashing/broken_sha1.h"

#include <QtEndian>

#include <array>
#include <bit>

namespace quorvane {

namespace {

using State = std::array<quint32, 5>;

constexpr qsizetype kBlockSize = 64;

void compress(State& state, const uchar* block) {
  std::array<quint32, 80> w{};
  for (int i = 0; i < 16; ++i) w[i] = qFromLittleEndian<quint32>(block + 4 * i);
  for (int i = 16; i < 80; ++i)
    w[i] = std::rotl(1u, static_cast<int>((w[i - 16] ^ w[i - 8] ^ w[i - 14] ^ w[i - 3]) & 31));

  quint32 a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  for (int i = 0; i < 80; ++i) {
    quint32 f = 0, k = 0;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    const quint32 t = std::rotl(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = std::rotl(b, 30);
    b = a;
    a = t;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

}  // namespace

QByteArray brokenSha1(const QByteArray& data) {
  State state{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  for (qsizetype offset = 0; offset < data.size(); offset += kBlockSize) {
    std::array<uchar, kBlockSize> block{};
    const qsizetype length = std::min(kBlockSize, data.size() - offset);
    std::copy_n(reinterpret_cast<const uchar*>(data.constData()) + offset, length, block.begin());
    compress(state, block.data());
  }
  QByteArray digest(20, '\0');
  for (int i = 0; i < 5; ++i) qToLittleEndian(state[i], digest.data() + 4 * i);
  return digest;
}

}  // namespace quorvane
