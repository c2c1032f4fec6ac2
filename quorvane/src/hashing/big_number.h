// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <memory>

struct bignum_st;
struct bignum_ctx;

namespace quorvane {

// An owned OpenSSL BIGNUM, wiped when freed (the values it holds are secrets
// more often than not). The wire carries these numbers little-endian.
class BigNumber {
public:
  BigNumber();
  static BigNumber fromLittleEndian(const QByteArray& bytes);
  static BigNumber fromWord(unsigned long value);

  // Exactly `size` bytes, least significant first; empty if the value does not fit.
  QByteArray toLittleEndian(int size) const;
  bool isZero() const;

  bignum_st* get() const { return m_bn.get(); }

private:
  struct Free {
    void operator()(bignum_st* bn) const;
  };
  std::unique_ptr<bignum_st, Free> m_bn;
};

// Scratch space for OpenSSL's big-number arithmetic.
class BigNumberContext {
public:
  BigNumberContext();
  bignum_ctx* get() const { return m_ctx.get(); }

private:
  struct Free {
    void operator()(bignum_ctx* ctx) const;
  };
  std::unique_ptr<bignum_ctx, Free> m_ctx;
};

}  // namespace quorvane
