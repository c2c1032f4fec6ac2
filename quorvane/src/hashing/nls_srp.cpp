// SPDX-License-Identifier: LGPL-3.0-or-later
#include "hashing/nls_srp.h"

#include "hashing/big_number.h"
#include "hashing/sha1.h"

#include <QRandomGenerator>

#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace quorvane {

namespace {

constexpr unsigned long kGenerator = 47;

// Revision 2's N = 0xF8FF1A8B619918032186B68CA092B5557E976C78C73212D91216F6658523C787,
// least significant byte first.
const QByteArray& modulusBytes() {
  static const QByteArray bytes =
      QByteArray::fromHex("87c7238565f61612d91232c7786c977e55b592a08cb68621031899618b1afff8");
  return bytes;
}

const BigNumber& modulus(NlsRevision revision) {
  static const BigNumber two = BigNumber::fromLittleEndian(modulusBytes());
  static const BigNumber one = [] {
    QByteArray reversed = modulusBytes();
    std::reverse(reversed.begin(), reversed.end());
    return BigNumber::fromLittleEndian(reversed);
  }();
  return revision == NlsRevision::One ? one : two;
}

// SHA1(N) XOR SHA1(g), N as revision 2's 32 wire bytes and g as its one byte;
// the same constant for both revisions.
const QByteArray& groupHash() {
  static const QByteArray hash = [] {
    QByteArray h = sha1(modulusBytes());
    const QByteArray hg = sha1(QByteArray(1, static_cast<char>(kGenerator)));
    for (int i = 0; i < h.size(); ++i) h[i] = static_cast<char>(h[i] ^ hg[i]);
    return h;
  }();
  return hash;
}

QByteArray upperAscii(const QByteArray& text) {
  QByteArray upper = text;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

QByteArray userPassHash(const QByteArray& account, const QByteArray& password) {
  return sha1(upperAscii(account) + ':' + upperAscii(password));
}

BigNumber privateKey(const QByteArray& salt, const QByteArray& userPassHash) {
  return BigNumber::fromLittleEndian(sha1(salt + userPassHash));
}

BigNumber powerOfGenerator(NlsRevision revision, const BigNumber& exponent, BigNumberContext& ctx) {
  const BigNumber g = BigNumber::fromWord(kGenerator);
  BigNumber result;
  BN_mod_exp(result.get(), g.get(), exponent.get(), modulus(revision).get(), ctx.get());
  return result;
}

QByteArray randomBytes() {
  std::array<quint32, nls::kValueSize / 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  QByteArray bytes(nls::kValueSize, '\0');
  std::memcpy(bytes.data(), words.data(), sizeof words);
  OPENSSL_cleanse(words.data(), sizeof words);
  return bytes;
}

// u: the first four bytes of SHA1(B), most significant first.
unsigned long scrambler(const QByteArray& B) {
  const QByteArray h = sha1(B);
  return (static_cast<unsigned long>(static_cast<quint8>(h[0])) << 24) |
         (static_cast<unsigned long>(static_cast<quint8>(h[1])) << 16) |
         (static_cast<unsigned long>(static_cast<quint8>(h[2])) << 8) | static_cast<quint8>(h[3]);
}

// K: the even bytes of S hashed, the odd bytes hashed, the two hashes interleaved.
QByteArray sessionKey(const QByteArray& S) {
  QByteArray even, odd;
  for (int i = 0; i < S.size(); i += 2) {
    even.append(S[i]);
    odd.append(S[i + 1]);
  }
  const QByteArray hashEven = sha1(even), hashOdd = sha1(odd);
  QByteArray K;
  for (int i = 0; i < hashEven.size(); ++i) {
    K.append(hashEven[i]);
    K.append(hashOdd[i]);
  }
  return K;
}

void wipe(QByteArray& secret) {
  if (!secret.isEmpty()) OPENSSL_cleanse(secret.data(), static_cast<size_t>(secret.size()));
}

}  // namespace

namespace nls {

QByteArray verifier(NlsRevision revision, const QByteArray& account, const QByteArray& password,
                    const QByteArray& salt) {
  BigNumberContext ctx;
  return powerOfGenerator(revision, privateKey(salt, userPassHash(account, password)), ctx).toLittleEndian(kValueSize);
}

QByteArray creationValues(NlsRevision revision, const QByteArray& account, const QByteArray& password,
                          const QByteArray& salt) {
  if (salt.size() != kValueSize) return {};
  return salt + verifier(revision, account, password, salt);
}

QByteArray creationValues(NlsRevision revision, const QByteArray& account, const QByteArray& password) {
  return creationValues(revision, account, password, randomBytes());
}

}  // namespace nls

NlsClient::NlsClient(NlsRevision revision, const QByteArray& account, const QByteArray& password)
    : NlsClient(revision, account, password, QByteArray()) {}

NlsClient::NlsClient(NlsRevision revision, const QByteArray& account, const QByteArray& password,
                     const QByteArray& privateValue)
    : m_revision(revision), m_accountHash(sha1(upperAscii(account))), m_userPassHash(userPassHash(account, password)) {
  BigNumberContext ctx;
  BigNumber a = BigNumber::fromLittleEndian(privateValue);
  while (privateValue.isEmpty() && a.isZero()) {  // a fresh a, 0 < a < N
    QByteArray seed = randomBytes();
    const BigNumber raw = BigNumber::fromLittleEndian(seed);
    wipe(seed);
    BN_nnmod(a.get(), raw.get(), modulus(revision).get(), ctx.get());
  }
  m_a = a.toLittleEndian(std::max(nls::kValueSize, static_cast<int>(privateValue.size())));
  m_A = powerOfGenerator(revision, a, ctx).toLittleEndian(nls::kValueSize);
}

NlsClient::~NlsClient() {
  wipe(m_userPassHash);
  wipe(m_a);
}

QByteArray NlsClient::proof(const QByteArray& saltAndB) {
  if (saltAndB.size() != 2 * nls::kValueSize) {
    m_expectedM2.clear();
    return {};
  }
  return proof(saltAndB.first(nls::kValueSize), saltAndB.sliced(nls::kValueSize));
}

QByteArray NlsClient::proof(const QByteArray& salt, const QByteArray& B) {
  m_expectedM2.clear();
  if (salt.size() != nls::kValueSize || B.size() != nls::kValueSize) return {};
  BigNumberContext ctx;
  const BigNumber& n = modulus(m_revision);
  const BigNumber b = BigNumber::fromLittleEndian(B);
  BigNumber bModN;
  BN_nnmod(bModN.get(), b.get(), n.get(), ctx.get());
  if (bModN.isZero()) return {};

  // S = (B - g^x)^(a + u*x) mod N
  const BigNumber x = privateKey(salt, m_userPassHash);
  const BigNumber v = powerOfGenerator(m_revision, x, ctx);
  BigNumber base, exponent;
  BN_mod_sub(base.get(), b.get(), v.get(), n.get(), ctx.get());
  BN_copy(exponent.get(), x.get());
  BN_mul_word(exponent.get(), scrambler(B));
  const BigNumber a = BigNumber::fromLittleEndian(m_a);
  BN_add(exponent.get(), exponent.get(), a.get());
  BigNumber S;
  BN_mod_exp(S.get(), base.get(), exponent.get(), n.get(), ctx.get());
  QByteArray secret = S.toLittleEndian(nls::kValueSize);
  QByteArray K = sessionKey(secret);
  wipe(secret);

  const QByteArray M1 = sha1(groupHash() + m_accountHash + salt + m_A + B + K);
  m_expectedM2 = sha1(m_A + M1 + K);
  wipe(K);
  return M1;
}

bool NlsClient::serverProofMatches(const QByteArray& M2) const {
  return !m_expectedM2.isEmpty() && M2.size() == m_expectedM2.size() &&
         CRYPTO_memcmp(M2.constData(), m_expectedM2.constData(), static_cast<size_t>(M2.size())) == 0;
}

}  // namespace quorvane
