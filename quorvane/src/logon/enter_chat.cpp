// SPDX-License-Identifier: LGPL-3.0-or-later
#include "logon/enter_chat.h"

#include "bnet/chat_packets.h"
#include "logon/logon_outcome.h"
#include "session/session.h"

namespace quorvane {

void enterChat(Session& s) {
  sendEnterChat(s.buffer, *s.wsBnet, s.settings.Username, {});
  sendChannelListRequest(s.buffer, *s.wsBnet, s.settings.Product);
  sendJoinFirstChannel(s.buffer, *s.wsBnet, "L");
}

void enterChatAsCharacter(Session& s) {
  const Settings& set = s.settings;
  sendChannelListRequest(s.buffer, *s.wsBnet, set.Product);
  sendEnterChat(s.buffer, *s.wsBnet, set.Character, set.Realm + ',' + set.Character);
  sendJoinFirstChannel(s.buffer, *s.wsBnet, "Diablo II");
}

bool handleEnterChat(Session& s, const QByteArray& frame) {
  const EnteredChat e = readEnteredChat(frame);
  logonReachedChat(s);
  if (!s.events.LoggedOnAs(e.unique, e.account, e.statstring)) return false;
  sendChatLine(s.buffer, *s.wsBnet, "/join " + s.settings.HomeChannel);
  return true;
}

}  // namespace quorvane
