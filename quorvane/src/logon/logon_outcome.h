// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <quorvane/socket.h>

#include <QByteArray>

#include <optional>

namespace quorvane {

struct Session;

// Connect started a logon: until it reaches chat, its end short of chat is
// told once through LogonFailed, and the LogonTimeout setting bounds it.
void beginLogon(Session& s);
// The logon reached chat: no time limit any more, and nothing that happens
// from now on is a logon failure.
void logonReachedChat(Session& s);
// BNLS has given the logon everything it needs: losing it no longer ends the logon.
void logonNeedsNoMoreBNLS(Session& s);

// Ends logon number `attempt` short of chat, after the event that told the
// case, by raising LogonFailed(reason, description). Raises nothing when that
// logon has already ended, or when the host started another logon from inside
// the telling event. Returns whether the component still exists.
[[nodiscard]] bool failLogon(Session& s, quint32 attempt, const char* reason, const QByteArray& description);

// A chat server reply the logon cannot go on from (a status or result it does
// not know, a reply cut short): BNLS closes, then Battle.net, and LogonFailed
// UnexpectedReply gives `description`. Outside a logon (a stray reply in chat)
// nothing happens. Returns whether the component still exists.
[[nodiscard]] bool failOnUnexpectedReply(Session& s, const QByteArray& description);

// One of the three connections was closed by its server, or failed, and its
// own event has been raised: the end of the logon, if one still needed it.
struct SocketFailure {
  qint16 number = 0;
  QByteArray text;
  bool atProxy = false;  // the proxy's failure, not the server's
};
[[nodiscard]] bool logonConnectionLost(Session& s, quint32 attempt, SocketRole connection,
                                       const std::optional<SocketFailure>& failure);

// A connection was closed because its server sent a frame length no frame can
// have (its Disconnected event has been raised): the end of a logon that still
// needed it, as LogonFailed UnexpectedReply with `description`.
[[nodiscard]] bool logonStreamInvalid(Session& s, quint32 attempt, SocketRole connection,
                                      const QByteArray& description);

// The logon's time is up: the three connections close and LogonFailed tells why.
[[nodiscard]] bool onLogonTimeout(Session& s);

}  // namespace quorvane
