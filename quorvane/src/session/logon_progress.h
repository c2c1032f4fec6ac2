// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QTimer>

#include <optional>

namespace quorvane {

// Where the current logon stands. A logon runs from Connect until chat (the
// chat server's 0x0A, or the realm character's logon on the realm path) or
// until it ends short of chat, which LogonFailed tells once.
struct LogonProgress {
  // Counts the logons Connect started. Code that raises an event and then
  // ends the logon compares it before and after: a host that connected again
  // from inside the event has started another logon, which that end is not about.
  quint32 attempt = 0;
  bool underWay = false;
  // BNLS still has answers to give: until the chat server accepted the
  // account, or on the realm path until the realm logon was granted.
  bool needsBNLS = false;
  // The BNLS server answered the authorization with a refusal (the logon goes
  // on: many BNLS servers serve unauthorized bots all the same).
  bool bnlsAuthorizationRefused = false;

  // The version byte this connection sent in 0x50, and the one BNLS named in
  // its last version-check reply.
  qint32 sentVersionByte = 0;
  std::optional<qint32> bnlsVersionByte;
  // This logon has connected to the chat server again with BNLS's byte.
  bool versionRetried = false;
  // The byte that replaced the product table's after the chat server refused
  // the table's: kept for the component's life, for the product it was found for.
  QByteArray versionByteProduct;
  qint32 versionByte = 0;

  // Ends a logon that takes longer than the LogonTimeout setting.
  QTimer timer;
};

}  // namespace quorvane
