// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/realm_logon_packets.h"

#include "wire/byte_functions.h"
#include "wire/packet_buffer.h"

namespace quorvane {

namespace {

// Offsets in the 0x3E reply.
constexpr qsizetype kFirstValue = 4, kStatus = 8, kAddress = 20, kPort = 24, kSecondValue = 28, kAccount = 76;

}  // namespace

void sendRealmListRequest(PacketBuffer& p, Socket& bnet) {
  p.InsertDWORD(0);
  p.InsertDWORD(0);
  p.InsertBYTE(0);
  p.SendPacket(bnet, 0x34);
}

std::optional<RealmTicket> readRealmLogonReply(const QByteArray& frame) {
  if (frame.size() <= kAccount || dwordAt(frame, kStatus) != 0) return std::nullopt;
  const QByteArray address = frame.mid(kAddress, 4);
  if (address == QByteArray(4, '\0')) return std::nullopt;
  RealmTicket t;
  t.port = static_cast<quint16>(byteAt(frame, kPort) << 8 | byteAt(frame, kPort + 1));
  t.value1 = frame.mid(kFirstValue, 16);
  t.value2 = frame.mid(kSecondValue, 48);
  t.account = stringAt(frame, kAccount);
  t.address = makeserver(address);
  return t;
}

std::optional<quint32> readRealmLogonRefusal(const QByteArray& frame) {
  if (frame.size() < kStatus + 4) return std::nullopt;
  const auto status = static_cast<quint32>(dwordAt(frame, kStatus));
  if (status != 0) return status;
  if (frame.size() <= kAccount) return std::nullopt;
  return 0u;
}

}  // namespace quorvane
