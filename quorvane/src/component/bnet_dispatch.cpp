// SPDX-License-Identifier: LGPL-3.0-or-later
#include "component/bnet_dispatch.h"

#include "bnet/chat_packets.h"
#include "component/chat_replies.h"
#include "component/friends_and_clan.h"
#include "component/quorvane_private.h"
#include "component/staying_online.h"
#include "logon/logon_replies.h"
#include "logon/realm_request.h"
#include "wire/byte_functions.h"

namespace quorvane {

namespace {

// Packet 0x0F through the parser of this connection. Connect may replace the
// parser meanwhile (from an event), so it is held until its dispatch returns.
bool dispatchChatEvent(QuorvanePrivate& d, const QByteArray& frame) {
  const std::shared_ptr<bnetchat> parser = d.session.chatbot;
  if (!parser) return true;
  const EventRelay::Guard guard(d.relay);
  parser->DispatchMessage(frame);
  return guard.alive();
}

}  // namespace

// Every packet is traced first; IDs not listed get nothing more.
bool handleBnetPacket(QuorvanePrivate& d, const QByteArray& frame) {
  Session& s = d.session;
  if (d.q.debuggerListened() && !d.relay.raise(&Quorvane::Debugger, "In: " + HexDump(frame))) return false;
  switch (byteAt(frame, 1)) {
    case 0x25: answerPing(s.buffer, *s.wsBnet, frame); return true;
    case 0x50: return handleAuthInfo(s, frame);
    case 0x51: return handleAuthCheck(s, frame);
    case 0x3A: return handleLogonResponse(s, frame);
    case 0x2A: return handleAccountCreated(s, frame);
    case 0x31: return handlePasswordChanged(s, frame);
    case 0x53: return handleWarcraft3Logon(s, frame);
    case 0x52: return handleWarcraft3Creation(s, frame);
    case 0x54: return handleWarcraft3Proof(s, frame);
    case 0x34: handleRealmList(s); return true;
    case 0x3E: return handleRealmLogonReply(s, frame);
    case 0x0F: return dispatchChatEvent(d, frame);
    case 0x26: return handleProfileReply(d, frame);
    case 0x0A: return handleEnteredChat(d, frame);
    case 0x0B: return handleChannelList(d, frame);
    case 0x15: return handleAdBanner(d, frame);
    case 0x65:
    case 0x66:
    case 0x67:
    case 0x68:
    case 0x69: return handleFriendPacket(d, frame);
    case 0x70:
    case 0x71:
    case 0x72:
    case 0x75:
    case 0x77:
    case 0x78:
    case 0x79:
    case 0x7A:
    case 0x7C:
    case 0x7D:
    case 0x7E:
    case 0x7F:
    case 0x81:
    case 0x82: return handleClanPacket(d, frame);
    default: return true;  // 0x19, 0x2D, 0x46 and every other ID
  }
}

}  // namespace quorvane
