// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

class PacketBuffer;
class Socket;

void sendEnterChat(PacketBuffer& p, Socket& bnet, const QByteArray& username, const QByteArray& statstring);  // 0x0A
void sendChannelListRequest(PacketBuffer& p, Socket& bnet, const QByteArray& product);                        // 0x0B
void sendJoinFirstChannel(PacketBuffer& p, Socket& bnet, const QByteArray& channel);                          // 0x0C
void sendChatLine(PacketBuffer& p, Socket& bnet, const QByteArray& text);                                     // 0x0E
// The server's ping (0x25) answered with its four bytes. A ping cut short gets no answer.
void answerPing(PacketBuffer& p, Socket& bnet, const QByteArray& frame);

// The server's 0x0A: logged on under a unique name. Missing fields read as empty.
struct EnteredChat {
  QByteArray unique;
  QByteArray statstring;
  QByteArray account;
};
EnteredChat readEnteredChat(const QByteArray& frame);

}  // namespace quorvane
