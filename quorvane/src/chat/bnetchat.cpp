// SPDX-License-Identifier: LGPL-3.0-or-later
#include "chat/bnetchat.h"

#include "wire/byte_functions.h"

namespace quorvane {

namespace {

// Chat-event IDs of packet 0x0F.
enum ChatEventId : qint32 {
  ShowUser = 1,
  Join = 2,
  Leave = 3,
  WhisperFrom = 4,
  Talk = 5,
  Broadcast = 6,
  Channel = 7,
  UserFlags = 9,
  WhisperTo = 10,
  Info = 18,
  Error = 19,
  Emote = 23,
};

// Where the fixed fields of packet 0x0F start, counted from the frame header.
constexpr qsizetype kEventIdAt = 4;
constexpr qsizetype kFlagsAt = 8;
constexpr qsizetype kPingAt = 12;
constexpr qsizetype kUsernameAt = 28;

}  // namespace

void bnetchat::DispatchMessage(const QByteArray& databuf) {
  // A DWORD cut short by the end of the packet reads as 0, not as its partial bytes.
  const qint32 eventId = wholeDwordAt(databuf, kEventIdAt);
  const qint32 flags = wholeDwordAt(databuf, kFlagsAt);
  const qint32 ping = wholeDwordAt(databuf, kPingAt);
  const QByteArray username = stringAt(databuf, kUsernameAt);
  const QByteArray text = stringAt(databuf, kUsernameAt + username.size() + 1);

  switch (eventId) {
    case ShowUser: emit OnUser(username, flags, text, ping); break;
    case Join: emit OnJoin(username, flags, text, ping); break;
    case Leave: emit OnLeave(username, flags); break;
    case WhisperFrom: emit OnWhisperFrom(username, flags, text); break;
    case Talk: emit OnTalk(username, flags, text, ping); break;
    case Broadcast: emit OnInfo(text); break;
    case Channel: emit OnChannel(text, flags); break;
    case UserFlags: emit OnFlags(username, flags, text, ping); break;
    case WhisperTo: emit OnWhisperTo(username, flags, text, ping); break;
    case Info: emit OnInfo(text); break;
    case Error: emit OnError(text); break;
    case Emote: emit OnEmote(username, flags, text); break;
    default: emit OnUnknown(text); break;
  }
}

}  // namespace quorvane
