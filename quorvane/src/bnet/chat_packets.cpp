// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/chat_packets.h"

#include "wire/byte_functions.h"
#include "wire/packet_buffer.h"

namespace quorvane {

void sendEnterChat(PacketBuffer& p, Socket& bnet, const QByteArray& username, const QByteArray& statstring) {
  p.InsertNTString(username);
  p.InsertNTString(statstring);
  p.SendPacket(bnet, 0x0A);
}

void sendChannelListRequest(PacketBuffer& p, Socket& bnet, const QByteArray& product) {
  p.InsertNonNTString(product);
  p.SendPacket(bnet, 0x0B);
}

void sendJoinFirstChannel(PacketBuffer& p, Socket& bnet, const QByteArray& channel) {
  p.InsertDWORD(1);
  p.InsertNTString(channel);
  p.SendPacket(bnet, 0x0C);
}

void sendChatLine(PacketBuffer& p, Socket& bnet, const QByteArray& text) {
  p.InsertNTString(text);
  p.SendPacket(bnet, 0x0E);
}

void answerPing(PacketBuffer& p, Socket& bnet, const QByteArray& frame) {
  if (frame.size() < 8) return;
  p.InsertNonNTString(frame.mid(4, 4));
  p.SendPacket(bnet, 0x25);
}

// Unique name, statstring, account name.
EnteredChat readEnteredChat(const QByteArray& frame) {
  EnteredChat e;
  e.unique = stringAt(frame, 4);
  const qsizetype statAt = 4 + e.unique.size() + 1;
  e.statstring = stringAt(frame, statAt);
  e.account = stringAt(frame, statAt + e.statstring.size() + 1);
  return e;
}

}  // namespace quorvane
