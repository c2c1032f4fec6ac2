// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

namespace quorvane {

class PacketBuffer;
class Socket;

// The realm logon (0x01) with the values the chat server's 0x3E reply gave.
void sendRealmStartup(PacketBuffer& p, Socket& realm, const QByteArray& value1, const QByteArray& value2,
                      const QByteArray& account);
void sendCharacterListRequest(PacketBuffer& p, Socket& realm);                         // 0x17
void sendCharacterLogon(PacketBuffer& p, Socket& realm, const QByteArray& character);  // 0x07
void sendMessageOfTheDayRequest(PacketBuffer& p, Socket& realm);                       // 0x12

// The result of the character logon (0x07): 0 logged on, 0x46 refused.
// Nothing when the reply holds no result.
inline constexpr qint32 kCharacterLoggedOn = 0;
inline constexpr qint32 kCharacterRefused = 0x46;
std::optional<qint32> readCharacterLogonResult(const QByteArray& message);

}  // namespace quorvane
