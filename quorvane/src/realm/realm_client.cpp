#include "realm/realm_client.h"

#include <quorvane/quorvane.h>

#include "chat/enter_chat.h"
#include "chat/session.h"
#include "wire/byte_functions.h"

namespace quorvane {

namespace {

constexpr qint32 kCharacterLoggedOn = 0;
constexpr qint32 kCharacterRefused = 0x46;
constexpr qint32 kCharactersToList = 8;

}  // namespace

void onRealmConnected(Quorvane& q, Session& s) {
  s.wsRealm->send(QByteArray(1, '\x01'));
  const LogonState& l = s.logon;
  s.buffer.InsertNonNTString(l.realmValue1);
  s.buffer.InsertNonNTString(l.realmValue2);
  s.buffer.InsertNTString(l.realmAccount);
  s.buffer.SendRPacket(*s.wsRealm, 0x01);
  emit q.RealmConnected();
}

void handleRealmMessage(Quorvane& q, Session& s, const QByteArray& message) {
  Q_UNUSED(q);
  switch (byteAt(message, 2)) {
    case 0x01:  // logged on to the realm; the reply is not examined
      s.buffer.InsertDWORD(kCharactersToList);
      s.buffer.SendRPacket(*s.wsRealm, 0x17);
      break;
    case 0x17:  // the character list is not used
      s.buffer.InsertNTString(s.settings.Character);
      s.buffer.SendRPacket(*s.wsRealm, 0x07);
      break;
    case 0x07: {
      if (message.size() < 7) break;  // no result: not a logon
      const qint32 result = dwordAt(message, 3);
      if (result == kCharacterLoggedOn) {
        s.buffer.SendRPacket(*s.wsRealm, 0x12);
        enterChatAsCharacter(s);
      } else if (result == kCharacterRefused) {
        s.wsBnet->close();
        s.wsRealm->close();
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace quorvane
