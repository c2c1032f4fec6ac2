// SPDX-License-Identifier: LGPL-3.0-or-later
#include "hashing/big_number.h"

#include <openssl/bn.h>

#include <new>

namespace quorvane {

void BigNumber::Free::operator()(bignum_st* bn) const { BN_clear_free(bn); }

BigNumber::BigNumber() : m_bn(BN_new()) {
  if (!m_bn) throw std::bad_alloc();
}

BigNumber BigNumber::fromLittleEndian(const QByteArray& bytes) {
  BigNumber n;
  BN_lebin2bn(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<int>(bytes.size()), n.get());
  return n;
}

BigNumber BigNumber::fromWord(unsigned long value) {
  BigNumber n;
  BN_set_word(n.get(), value);
  return n;
}

QByteArray BigNumber::toLittleEndian(int size) const {
  QByteArray bytes(size, '\0');
  if (BN_bn2lebinpad(get(), reinterpret_cast<unsigned char*>(bytes.data()), size) != size) return {};
  return bytes;
}

bool BigNumber::isZero() const { return BN_is_zero(get()); }

void BigNumberContext::Free::operator()(bignum_ctx* ctx) const { BN_CTX_free(ctx); }

BigNumberContext::BigNumberContext() : m_ctx(BN_CTX_new()) {
  if (!m_ctx) throw std::bad_alloc();
}

}  // namespace quorvane
