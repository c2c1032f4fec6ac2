// SPDX-License-Identifier: LGPL-3.0-or-later
#include "logon/realm_conversation.h"

#include "logon/enter_chat.h"
#include "logon/logon_outcome.h"
#include "logon/refusal_texts.h"
#include "realm/realm_packets.h"
#include "session/session.h"
#include "wire/byte_functions.h"

#include <quorvane/logon_failure.h>

namespace quorvane {

bool onRealmConnected(Session& s) {
  s.wsRealm->send(QByteArray(1, '\x01'));
  const LogonState& l = s.logon;
  sendRealmStartup(s.buffer, *s.wsRealm, l.realmValue1, l.realmValue2, l.realmAccount);
  return s.events.RealmConnected();
}

bool handleRealmMessage(Session& s, const QByteArray& message) {
  switch (byteAt(message, 2)) {
    case 0x01:  // logged on to the realm; the reply is not examined
      sendCharacterListRequest(s.buffer, *s.wsRealm);
      break;
    case 0x17:  // the character list is not used
      sendCharacterLogon(s.buffer, *s.wsRealm, s.settings.Character);
      break;
    case 0x07: {
      const std::optional<qint32> result = readCharacterLogonResult(message);
      if (!result) break;  // no result: not a logon
      if (*result == kCharacterLoggedOn) {
        logonReachedChat(s);
        sendMessageOfTheDayRequest(s.buffer, *s.wsRealm);
        enterChatAsCharacter(s);
        break;
      }
      if (*result == kCharacterRefused) {
        s.wsBnet->close();
        s.wsRealm->close();
      }
      return failLogon(s, s.progress.attempt, logon_failure::CharacterRefused,
                       characterRefusal(s.settings.Character, *result));
    }
    default: break;
  }
  return true;
}

}  // namespace quorvane
