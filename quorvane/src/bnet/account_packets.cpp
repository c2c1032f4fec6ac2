// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/account_packets.h"

#include "wire/packet_buffer.h"

namespace quorvane {

void sendLogonPreamble(PacketBuffer& p, Socket& bnet) {
  p.InsertNonNTString("bnet");
  p.SendPacket(bnet, 0x14);
  p.SendPacket(bnet, 0x2D);
}

void sendAccountLogon(PacketBuffer& p, Socket& bnet, qint32 clientToken, qint32 serverToken, const QByteArray& hash,
                      const QByteArray& username) {
  p.InsertDWORD(clientToken);
  p.InsertDWORD(serverToken);
  p.InsertNonNTString(hash);
  p.InsertNTString(username);
  p.SendPacket(bnet, 0x3A);
}

void sendRealmLogon(PacketBuffer& p, Socket& bnet, qint32 clientToken, const QByteArray& hash,
                    const QByteArray& realm) {
  p.InsertDWORD(clientToken);
  p.InsertNonNTString(hash);
  p.InsertNTString(realm);
  p.SendPacket(bnet, 0x3E);
}

void sendAccountCreation(PacketBuffer& p, Socket& bnet, const QByteArray& hash, const QByteArray& username) {
  p.InsertNonNTString(hash);
  p.InsertNTString(username);
  p.SendPacket(bnet, 0x2A);
}

void sendPasswordChange(PacketBuffer& p, Socket& bnet, qint32 clientToken, qint32 serverToken,
                        const QByteArray& oldHash, const QByteArray& newHash, const QByteArray& username) {
  p.InsertDWORD(clientToken);
  p.InsertDWORD(serverToken);
  p.InsertNonNTString(oldHash);
  p.InsertNonNTString(newHash);
  p.InsertNTString(username);
  p.SendPacket(bnet, 0x31);
}

void sendWarcraft3Values(PacketBuffer& p, Socket& bnet, quint8 packet, const QByteArray& values,
                         const QByteArray& username, bool withUsername) {
  p.InsertNonNTString(values);
  if (withUsername) p.InsertNTString(username);
  p.SendPacket(bnet, packet);
}

}  // namespace quorvane
