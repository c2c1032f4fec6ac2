// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

namespace quorvane {

class PacketBuffer;
class Socket;

// Packet 0x00 with no payload: the server ignores it, but a connection that
// carries it now and then does not look idle to the routers on the way.
void sendKeepAlive(PacketBuffer& p, Socket& bnet);

}  // namespace quorvane
