#include "chat/bnet_handler.h"

#include <quorvane/quorvane.h>

#include "chat/enter_chat.h"
#include "chat/logon_replies.h"
#include "chat/profile_keys.h"
#include "chat/server_listings.h"
#include "chat/session.h"
#include "realm/realm_request.h"
#include "wire/byte_functions.h"

namespace quorvane {

namespace {

// The server's ping: echoed with the same four bytes. A ping cut short gets no answer.
void answerPing(Session& s, const QByteArray& frame) {
  if (frame.size() < 8) return;
  s.buffer.InsertNonNTString(frame.mid(4, 4));
  s.buffer.SendPacket(*s.wsBnet, 0x25);
}

}  // namespace

// Every packet is traced first; IDs not listed get nothing more.
void handleBnetPacket(Quorvane& q, Session& s, const QByteArray& frame) {
  if (q.debuggerListened()) emit q.Debugger("In: " + HexDump(frame));
  switch (byteAt(frame, 1)) {
    case 0x25: answerPing(s, frame); break;
    case 0x50: handleAuthInfo(s, frame); break;
    case 0x51: handleAuthCheck(q, s, frame); break;
    case 0x3A: handleLogonResponse(q, s, frame); break;
    case 0x2A: handleAccountCreated(q, s); break;
    case 0x31: handlePasswordChanged(q, s, frame); break;
    case 0x53: handleWarcraft3Logon(q, s, frame); break;
    case 0x52: handleWarcraft3Creation(s, frame); break;
    case 0x54: handleWarcraft3Proof(q, s, frame); break;
    case 0x34: handleRealmList(s); break;
    case 0x3E: handleRealmLogonReply(s, frame); break;
    case 0x0F: {
      const std::shared_ptr<bnetchat> parser = s.chatbot;  // Connect may replace it meanwhile
      if (parser) parser->DispatchMessage(frame);
      break;
    }
    case 0x26: handleProfileReply(q, s, frame); break;
    case 0x0A: handleEnterChat(q, s, frame); break;
    case 0x0B: handleChannelList(q, frame); break;
    case 0x15: handleAdBanner(q, frame); break;
    default: break;  // 0x19, 0x2D, 0x46 and every other ID
  }
}

}  // namespace quorvane
