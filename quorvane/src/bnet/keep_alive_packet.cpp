// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/keep_alive_packet.h"

#include "wire/packet_buffer.h"

namespace quorvane {

void sendKeepAlive(PacketBuffer& p, Socket& bnet) { p.SendPacket(bnet, 0x00); }

}  // namespace quorvane
