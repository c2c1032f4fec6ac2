// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

class PacketBuffer;
class Socket;

// The account packets of every product but Warcraft III, each with its hashes
// already computed.
void sendLogonPreamble(PacketBuffer& p, Socket& bnet);  // 0x14 "bnet", then 0x2D
void sendAccountLogon(PacketBuffer& p, Socket& bnet, qint32 clientToken, qint32 serverToken, const QByteArray& hash,
                      const QByteArray& username);  // 0x3A
void sendRealmLogon(PacketBuffer& p, Socket& bnet, qint32 clientToken, const QByteArray& hash,
                    const QByteArray& realm);                                                                 // 0x3E
void sendAccountCreation(PacketBuffer& p, Socket& bnet, const QByteArray& hash, const QByteArray& username);  // 0x2A
void sendPasswordChange(PacketBuffer& p, Socket& bnet, qint32 clientToken, qint32 serverToken,
                        const QByteArray& oldHash, const QByteArray& newHash, const QByteArray& username);  // 0x31

// The Warcraft III account packets carry values computed elsewhere, followed
// by the account name where the packet has one.
void sendWarcraft3Values(PacketBuffer& p, Socket& bnet, quint8 packet, const QByteArray& values,
                         const QByteArray& username, bool withUsername);  // 0x52, 0x53, 0x54

}  // namespace quorvane
