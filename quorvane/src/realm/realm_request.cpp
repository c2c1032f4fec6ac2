#include "realm/realm_request.h"

#include "bnls/password_hash.h"
#include "chat/session.h"
#include "wire/byte_functions.h"

namespace quorvane {

namespace {

constexpr quint16 kRealmPort = 6112;
const QByteArray kRealmPassword = "mirelstu";

// Offsets in the 0x3E reply.
constexpr qsizetype kFirstValue = 4, kStatus = 8, kAddress = 20, kPort = 24, kSecondValue = 28, kAccount = 76;

}  // namespace

void requestRealmList(Session& s) {
  s.buffer.InsertDWORD(0);
  s.buffer.InsertDWORD(0);
  s.buffer.InsertBYTE(0);
  s.buffer.SendPacket(*s.wsBnet, 0x34);
}

void handleRealmList(Session& s) { startPasswordHash(s, HashLogon, kRealmPassword, false); }

// Cookie, status, 8 bytes, address, port (network byte order), 48 bytes,
// account name, and sometimes a WORD. A refusal (status not 0, a reply too
// short for its fields, or the address 0.0.0.0 that some servers send for an
// unknown realm) ends the realm path here: nothing is kept and nothing connects.
void handleRealmLogonReply(Session& s, const QByteArray& frame) {
  if (frame.size() <= kAccount || dwordAt(frame, kStatus) != 0) return;
  const QByteArray address = frame.mid(kAddress, 4);
  if (address == QByteArray(4, '\0')) return;
  const quint16 port = static_cast<quint16>(byteAt(frame, kPort) << 8 | byteAt(frame, kPort + 1));
  LogonState& l = s.logon;
  l.realmValue1 = frame.mid(kFirstValue, 16);
  l.realmValue2 = frame.mid(kSecondValue, 48);
  l.realmAccount = stringAt(frame, kAccount);
  s.wsRealm->close();
  s.realmIn.clear();  // nothing of an earlier realm connection belongs to this one
  s.wsRealm->connectTo(makeserver(address), port ? port : kRealmPort);
}

}  // namespace quorvane
