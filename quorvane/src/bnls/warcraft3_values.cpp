#include "bnls/bnls_replies.h"
#include "chat/session.h"
#include "wire/byte_functions.h"

namespace quorvane {

// The Warcraft III logon values BNLS computes go to Battle.net unchanged:
// 0x02 → packet 0x53, 0x03 → packet 0x54, 0x04 → packet 0x52. A reply shorter
// than its values is not passed on.
void handleWarcraft3Reply(Session& s, const QByteArray& message) {
  struct Route {
    quint8 packet;
    qsizetype valuesSize;
    bool withUsername;
  };
  Route route{};
  switch (byteAt(message, 2)) {
    case 0x02: route = {0x53, 32, true}; break;
    case 0x03: route = {0x54, 20, false}; break;
    case 0x04: route = {0x52, 64, true}; break;
    default: return;
  }
  const QByteArray values = message.mid(3);
  if (values.size() < route.valuesSize) return;
  s.buffer.InsertNonNTString(values);
  if (route.withUsername) s.buffer.InsertNTString(s.settings.Username);
  s.buffer.SendPacket(*s.wsBnet, route.packet);
}

}  // namespace quorvane
