// SPDX-License-Identifier: LGPL-3.0-or-later
#include "realm/realm_packets.h"

#include "wire/byte_functions.h"
#include "wire/packet_buffer.h"

namespace quorvane {

namespace {
constexpr qint32 kCharactersToList = 8;
}

void sendRealmStartup(PacketBuffer& p, Socket& realm, const QByteArray& value1, const QByteArray& value2,
                      const QByteArray& account) {
  p.InsertNonNTString(value1);
  p.InsertNonNTString(value2);
  p.InsertNTString(account);
  p.SendRPacket(realm, 0x01);
}

void sendCharacterListRequest(PacketBuffer& p, Socket& realm) {
  p.InsertDWORD(kCharactersToList);
  p.SendRPacket(realm, 0x17);
}

void sendCharacterLogon(PacketBuffer& p, Socket& realm, const QByteArray& character) {
  p.InsertNTString(character);
  p.SendRPacket(realm, 0x07);
}

void sendMessageOfTheDayRequest(PacketBuffer& p, Socket& realm) { p.SendRPacket(realm, 0x12); }

std::optional<qint32> readCharacterLogonResult(const QByteArray& message) {
  if (message.size() < 7) return std::nullopt;
  return dwordAt(message, 3);
}

}  // namespace quorvane
