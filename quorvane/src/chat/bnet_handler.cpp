#include "chat/bnet_handler.h"

#include <quorvane/quorvane.h>

#include "chat/profile_keys.h"
#include "chat/session.h"
#include "wire/byte_functions.h"

namespace quorvane {

void handleBnetPacket(Quorvane& q, Session& s, const QByteArray& frame) {
  if (q.debuggerListened()) emit q.Debugger("In: " + HexDump(frame));
  switch (byteAt(frame, 1)) {
    case 0x0F: {
      const std::shared_ptr<bnetchat> parser = s.chatbot;  // Connect may replace it meanwhile
      if (parser) parser->DispatchMessage(frame);
      break;
    }
    case 0x26:
      handleProfileReply(q, s, frame);
      break;
    default:
      break;
  }
}

}  // namespace quorvane
