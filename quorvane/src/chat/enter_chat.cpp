#include "chat/enter_chat.h"

#include <quorvane/quorvane.h>

#include "chat/session.h"
#include "wire/byte_functions.h"

namespace quorvane {

namespace {

void joinFirstChannel(Session& s, const QByteArray& channel) {
  s.buffer.InsertDWORD(1);
  s.buffer.InsertNTString(channel);
  s.buffer.SendPacket(*s.wsBnet, 0x0C);
}

}  // namespace

void enterChat(Session& s) {
  s.buffer.InsertNTString(s.settings.Username);
  s.buffer.InsertNTString({});  // statstring
  s.buffer.SendPacket(*s.wsBnet, 0x0A);
  s.buffer.InsertNonNTString(s.settings.Product);
  s.buffer.SendPacket(*s.wsBnet, 0x0B);
  joinFirstChannel(s, "L");
}

void enterChatAsCharacter(Session& s) {
  const Settings& set = s.settings;
  s.buffer.InsertNonNTString(set.Product);
  s.buffer.SendPacket(*s.wsBnet, 0x0B);
  s.buffer.InsertNTString(set.Character);
  s.buffer.InsertNTString(set.Realm + ',' + set.Character);
  s.buffer.SendPacket(*s.wsBnet, 0x0A);
  joinFirstChannel(s, "Diablo II");
}

// Unique name, statstring, account name; missing ones read as empty.
void handleEnterChat(Quorvane& q, Session& s, const QByteArray& frame) {
  const QByteArray unique = stringAt(frame, 4);
  const qsizetype statAt = 4 + unique.size() + 1;
  const QByteArray statstring = stringAt(frame, statAt);
  const QByteArray account = stringAt(frame, statAt + statstring.size() + 1);
  emit q.LoggedOnAs(unique, account, statstring);
  s.buffer.InsertNTString("/join " + s.settings.HomeChannel);
  s.buffer.SendPacket(*s.wsBnet, 0x0E);
}

}  // namespace quorvane
