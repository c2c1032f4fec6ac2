// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <memory>

namespace kit {

// The server's side of one Warcraft III logon (SRP over the 256-bit modulus of
// NLS revision 1 or 2, generator 47, numbers little-endian on the wire), written
// from the protocol's formulas apart from the client's code: it knows the salt
// and verifier from the account's creation and picks its secret b.
class NlsServer {
public:
  NlsServer(int revision, const QByteArray& account, const QByteArray& salt, const QByteArray& verifier,
            const QByteArray& secret);
  ~NlsServer();
  NlsServer(const NlsServer&) = delete;
  NlsServer& operator=(const NlsServer&) = delete;

  // B = v + g^b mod N, 32 bytes.
  QByteArray B() const { return m_B; }

  // Takes the client's A and M1; returns M2 when M1 proves the password, else empty.
  QByteArray check(const QByteArray& A, const QByteArray& M1);

private:
  struct Numbers;
  std::unique_ptr<Numbers> m;
  QByteArray m_account;
  QByteArray m_salt;
  QByteArray m_B;
};

}  // namespace kit
