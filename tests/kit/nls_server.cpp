// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/nls_server.h"

#include <QCryptographicHash>

#include <openssl/bn.h>

namespace kit {

namespace {

QByteArray sha1(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha1); }

struct Free {
  void operator()(BIGNUM* bn) const { BN_free(bn); }
};
using Bn = std::unique_ptr<BIGNUM, Free>;
struct FreeCtx {
  void operator()(BN_CTX* ctx) const { BN_CTX_free(ctx); }
};

Bn number(const QByteArray& littleEndian) {
  return Bn(BN_lebin2bn(reinterpret_cast<const unsigned char*>(littleEndian.constData()),
                        static_cast<int>(littleEndian.size()), nullptr));
}

QByteArray bytes(const Bn& n) {
  QByteArray out(32, '\0');
  BN_bn2lebinpad(n.get(), reinterpret_cast<unsigned char*>(out.data()), 32);
  return out;
}

Bn modulus(int revision) {
  BIGNUM* bn = nullptr;
  BN_hex2bn(&bn, revision == 2 ? "F8FF1A8B619918032186B68CA092B5557E976C78C73212D91216F6658523C787"
                               : "87C7238565F61612D91232C7786C977E55B592A08CB68621031899618B1AFFF8");
  return Bn(bn);
}

Bn generator() {
  Bn g(BN_new());
  BN_set_word(g.get(), 47);
  return g;
}

}  // namespace

struct NlsServer::Numbers {
  std::unique_ptr<BN_CTX, FreeCtx> ctx{BN_CTX_new()};
  Bn modulus;
  Bn v;
  Bn b;

  Bn power(const Bn& base, const Bn& exponent) {
    Bn r(BN_new());
    BN_mod_exp(r.get(), base.get(), exponent.get(), modulus.get(), ctx.get());
    return r;
  }
};

NlsServer::NlsServer(int revision, const QByteArray& account, const QByteArray& salt, const QByteArray& verifier,
                     const QByteArray& secret)
    : m(std::make_unique<Numbers>()), m_account(account.toUpper()), m_salt(salt) {
  m->modulus = modulus(revision);
  m->v = number(verifier);
  m->b = number(secret);
  // B = v + g^b mod N
  Bn gb = m->power(generator(), m->b);
  Bn B(BN_new());
  BN_mod_add(B.get(), m->v.get(), gb.get(), m->modulus.get(), m->ctx.get());
  m_B = bytes(B);
}

NlsServer::~NlsServer() = default;

QByteArray NlsServer::check(const QByteArray& A, const QByteArray& M1) {
  // S = (A * v^u)^b mod N, u the first four bytes of SHA1(B), most significant first
  const QByteArray hashB = sha1(m_B);
  Bn u(BN_new());
  BN_bin2bn(reinterpret_cast<const unsigned char*>(hashB.constData()), 4, u.get());
  Bn vu = m->power(m->v, u);
  Bn base(BN_new());
  BN_mod_mul(base.get(), number(A).get(), vu.get(), m->modulus.get(), m->ctx.get());
  const QByteArray S = bytes(m->power(base, m->b));

  QByteArray even, odd, K;
  for (int i = 0; i < 32; i += 2) {
    even += S[i];
    odd += S[i + 1];
  }
  const QByteArray hashEven = sha1(even), hashOdd = sha1(odd);
  for (int i = 0; i < 20; ++i) K += QByteArray(1, hashEven[i]) + hashOdd[i];

  // The group hash as the protocol documents print it: SHA1(N) XOR SHA1(g).
  const QByteArray I = QByteArray::fromHex("6c0e97ed0af96babb15889eb8bba25a4f08c01f8");
  const QByteArray expected = sha1(I + sha1(m_account) + m_salt + A + m_B + K);
  if (M1 != expected) return {};
  return sha1(A + M1 + K);
}

}  // namespace kit
