// SPDX-License-Identifier: GPL-3.0-or-later
#include "account_server.h"

#include "hashing/cdkey_block.h"
#include "hashing/nls_srp.h"
#include "hashing/password_hash.h"
#include "kit/conversation.h"

#include <QRandomGenerator>

using namespace kit;
using namespace kit::logon;

namespace {

// Reads four bytes at offset `at` as a little-endian unsigned value, for example 01 02 03 04 gives
// 0x04030201; any byte past the end of `b` counts as zero, so a short payload yields a partial
// value instead of reading out of range.
quint32 dwordIn(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<quint8>(at + i < b.size() ? b[at + i] : 0);
  return v;
}

// Returns the bytes from `at` up to, but not including, the next NUL, which is how the
// NUL-terminated strings of 0x0A and 0x0E payloads are read.
QByteArray stringIn(const QByteArray& b, qsizetype at) { return b.mid(at, b.indexOf('\0', at) - at); }

// Also the revision handed to NlsServer when 0x53 is answered, so the announced revision and the
// one the server computes with agree.
constexpr int kNlsRevision = 2;  // what the 0x50 below announces for Warcraft III
// The realm password whose composed hash the 0x3E check expects.
const QByteArray kRealmPassword = "mirelstu";

}  // namespace

// Listening on loopback with port 0 lets the system choose the port; `address()` reports it. The
// single-shot lifetime timer starts at once, so a test must finish its logon within `lifetimeMs`.
AccountServer::AccountServer(const Account& a, int lifetimeMs) : m_a(a) {
  m_server.listen(QHostAddress::LocalHost, 0);
  connect(&m_server, &QTcpServer::newConnection, this, [this] {
    QTcpSocket* next = m_server.nextPendingConnection();
    // Only the first connection is kept; every later one is aborted, even after the first has
    // ended, because `m_client` stays set.
    if (m_client) {
      next->abort();
      next->deleteLater();
      return;
    }
    m_client = next;
    // Reparenting ties the socket's lifetime to this server.
    m_client->setParent(this);
    connect(m_client, &QTcpSocket::readyRead, this, &AccountServer::onData);
  });
  m_lifetime.setSingleShot(true);
  // When the lifetime runs out, the client is cut off and no new connection can come in.
  connect(&m_lifetime, &QTimer::timeout, this, [this] {
    if (m_client) m_client->abort();
    m_server.close();
  });
  m_lifetime.start(lifetimeMs);
}

AccountServer::~AccountServer() = default;

QByteArray AccountServer::address() const { return "127.0.0.1:" + QByteArray::number(m_server.serverPort()); }

// Prepares both kinds of stored account at once: the single hash used by 0x3A and the salt and
// verifier used by 0x53, so either logon path finds the account.
void AccountServer::addAccount() {
  m_passwordHash = quorvane::singlePasswordHash(m_a.password);
  m_salt = QByteArray(32, 's');
  m_verifier = quorvane::nls::verifier(quorvane::NlsRevision::Two, m_a.username, m_a.password, m_salt);
}

// Only records the reason; the caller still chooses and sends the reply a real server would give.
void AccountServer::refuse(const QString& why) { failures.append(why); }

void AccountServer::onData() {
  m_in.append(m_client->readAll());
  // The first byte the client ever sends must be 0x01; it is dropped once whatever its value, and
  // a wrong value is only noted.
  if (!m_protocolByte && !m_in.isEmpty()) {
    if (m_in[0] != '\x01') refuse(QStringLiteral("no protocol byte"));
    m_in.remove(0, 1);
    m_protocolByte = true;
  }
  while (m_in.size() >= 4) {
    // Each frame has a 4-byte header: byte 1 is the packet id and bytes 2–3 the little-endian
    // length including the header, so FF 50 08 00 is an 8-byte frame with 4 payload bytes.
    const quint16 length = static_cast<quint16>(static_cast<quint8>(m_in[2]) | static_cast<quint8>(m_in[3]) << 8);
    // A length under 4 could never consume its own header and the loop would not advance, so the
    // connection is dropped instead.
    if (length < 4) {
      refuse(QStringLiteral("a frame of length %1").arg(length));
      m_client->abort();
      return;
    }
    // Incomplete frame: keep the bytes and wait for the next readyRead.
    if (m_in.size() < length) return;
    const QByteArray frame = m_in.left(length);
    m_in.remove(0, length);
    answer(static_cast<quint8>(frame[1]), frame.mid(4));
    // `m_client` is a QPointer, so this stops the loop once the socket has been deleted.
    if (!m_client) return;
  }
}

// Builds at most one reply per packet and writes it in one call; ids with no case return without
// writing.
void AccountServer::answer(quint8 id, const QByteArray& payload) {
  QByteArray reply;
  switch (id) {
    case 0x50: {
      const QByteArray info = authInfo(m_a);
      // Keeps the kit's 0x50 reply but overwrites the DWORD at byte offsets 4–7 with the NLS
      // revision (2 for 3RAW, 0 otherwise).
      reply = info.left(4) + dw(m_a.product == "3RAW" ? kNlsRevision : 0) + info.mid(8);
      break;
    }
    case 0x51: reply = keyCheckReply(payload); break;
    case 0x3A: reply = logonReply(payload); break;
    case 0x2A:
      // The first 20 bytes become the account's single password hash, checked later by 0x3A.
      m_passwordHash = payload.left(20);
      created = true;
      reply = statusReply(0x2A, 1);
      break;
    case 0x52:
      // Payload is a 32-byte salt followed by a 32-byte verifier; 0x53 serves them back.
      m_salt = payload.left(32);
      m_verifier = payload.mid(32, 32);
      created = true;
      reply = statusReply(0x52, 0);
      break;
    case 0x53: {
      if (m_verifier.isEmpty()) {
        reply = statusReply(0x53, 1);  // no such account
        break;
      }
      m_A = payload.left(32);
      QByteArray secret(32, '\0');
      // A fresh random 32-byte secret per 0x53, so B differs on every logon.
      for (char& c : secret) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
      m_srp = std::make_unique<NlsServer>(kNlsRevision, m_a.username, m_salt, m_verifier, secret);
      // Reply is a zero DWORD, the stored salt and the server's B.
      reply = bnetFrame(0x53, dw(0) + m_salt + m_srp->B());
      break;
    }
    case 0x54: reply = warcraft3Proof(payload); break;
    case 0x34: reply = bnetFrame(0x34, dw(0) + dw(1) + dw(1) + nt(m_a.realm) + nt("a realm")); break;
    case 0x3E: {
      // The hash is composed from the client token carried in this payload, so the token is also
      // compared with the one from 0x51 and both must match.
      const QByteArray expected = quorvane::composedPasswordHash(kRealmPassword, dwordIn(payload, 0), m_a.serverToken);
      if (dwordIn(payload, 0) != m_clientToken || payload.mid(4, 20) != expected) {
        refuse(QStringLiteral("0x3E: the realm password's hash does not check out"));
        reply = realmLogonReply(m_a, 1);
        break;
      }
      reply = realmLogonReply(m_a);
      break;
    }
    case 0x0A: {
      const QByteArray name = stringIn(payload, 0);
      if (name == m_a.username) {
        reply = enterChatReply(name, m_a.product, m_a.username);
      } else {  // the realm character
        // Any other name is taken as a realm character: it is shown as name*username, with a
        // statstring of product, realm, the name and a fixed tail.
        reply = enterChatReply(name + "*" + m_a.username, m_a.product + m_a.realm + "," + name + ",abc", m_a.username);
      }
      break;
    }
    case 0x0E: {
      const QByteArray line = stringIn(payload, 0);
      // Only "/join " lines get an answer, a chat event 7 naming the rest of the line; for any
      // other line `reply` stays empty.
      if (line.startsWith("/join ")) reply = chatEventFrame(7, 0, 0, m_a.username, line.mid(6));
      break;
    }
    default: return;  // 0x14, 0x2D, 0x0B, 0x0C and the rest need no answer
  }
  m_client->write(reply);
}

// Client token, EXE version and checksum, key count, a zero DWORD, the key blocks.
QByteArray AccountServer::keyCheckReply(const QByteArray& payload) {
  // Kept for the 0x3A and 0x3E checks, which therefore need 0x51 to have come first.
  m_clientToken = dwordIn(payload, 0);
  QByteArrayList keys{m_a.cdkey};
  // PX2D carries two keys, the second being the expansion key; every other product carries one.
  if (m_a.product == "PX2D") keys.append(m_a.lodkey);
  // The key count sits at payload offset 12; a wrong count is refused with status 0x200 before any
  // block is looked at.
  if (dwordIn(payload, 12) != static_cast<quint32>(keys.size())) {
    refuse(QStringLiteral("0x51: %1 keys").arg(dwordIn(payload, 12)));
    return statusReply(0x51, 0x200);
  }
  for (qsizetype i = 0; i < keys.size(); ++i) {
    const std::optional<QByteArray> block = quorvane::keyBlock(keys[i], m_clientToken, m_a.serverToken);
    // Blocks are 36 bytes each starting at offset 20, so key 1 occupies 20–55 and key 2 56–91; a
    // key that `keyBlock` cannot hash also fails.
    if (!block || payload.mid(20 + 36 * i, 36) != *block) {
      refuse(QStringLiteral("0x51: key block %1 does not check out").arg(i + 1));
      return statusReply(0x51, 0x200);
    }
  }
  return statusReply(0x51, 0);
}

// Client token, server token, the password's hash composed with them, account.
QByteArray AccountServer::logonReply(const QByteArray& payload) {
  if (m_passwordHash.isEmpty()) return statusReply(0x3A, 1);  // no such account
  const quint32 clientToken = dwordIn(payload, 0);
  // Expected proof is the single hash over client token, server token and stored hash, 4 + 4 + 20
  // = 28 bytes.
  const QByteArray expected = quorvane::singlePasswordHash(dw(clientToken) + dw(m_a.serverToken) + m_passwordHash);
  if (clientToken != m_clientToken || dwordIn(payload, 4) != m_a.serverToken || payload.mid(8, 20) != expected) {
    refuse(QStringLiteral("0x3A: the password's hash does not check out"));
    return statusReply(0x3A, 2);
  }
  loggedOn = true;
  return statusReply(0x3A, 0);
}

QByteArray AccountServer::warcraft3Proof(const QByteArray& payload) {
  // Without an earlier 0x53 there is no `m_srp`, so the proof fails the same way as a wrong one.
  const QByteArray M2 = m_srp ? m_srp->check(m_A, payload.left(20)) : QByteArray();
  if (M2.isEmpty()) {
    refuse(QStringLiteral("0x54: the proof does not check out"));
    return bnetFrame(0x54, dw(2) + QByteArray(20, '\0') + nt(""));
  }
  loggedOn = true;
  if (!impostor) return bnetFrame(0x54, dw(0) + M2 + nt(""));
  QByteArray forged = M2;
  // Flipping the lowest bit of the first byte makes M2 wrong while the status still says success,
  // so only the client's own check of M2 can catch it.
  forged[0] = static_cast<char>(forged[0] ^ 1);
  return bnetFrame(0x54, dw(0) + forged + nt(""));
}
