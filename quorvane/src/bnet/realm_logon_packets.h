// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

namespace quorvane {

class PacketBuffer;
class Socket;

// 0x34: asks for the realms (the list is not read: the Realm setting names one).
void sendRealmListRequest(PacketBuffer& p, Socket& bnet);

// What a successful 0x3E reply gives for the realm connection.
struct RealmTicket {
  QByteArray value1;  // 16 bytes
  QByteArray value2;  // 48 bytes
  QByteArray account;
  QByteArray address;  // dotted decimal
  quint16 port = 0;    // 0 when the server gave none
};

// Cookie, status, 8 bytes, address, port (network byte order), 48 bytes,
// account name, and sometimes a WORD. A refusal (status not 0, a reply too
// short for its fields, or the address 0.0.0.0 that some servers send for an
// unknown realm) gives nothing.
std::optional<RealmTicket> readRealmLogonReply(const QByteArray& frame);
// Why a 0x3E reply gave no ticket: its error status (0x80000001 realm
// unavailable, 0x80000002 realm logon failed), or 0 for the address 0.0.0.0 of
// a realm that does not exist. Nothing when the reply is cut short.
std::optional<quint32> readRealmLogonRefusal(const QByteArray& frame);

}  // namespace quorvane
