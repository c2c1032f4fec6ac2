// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Logons that end short of chat, one for every case, as conversations: the
// steps up to the event that tells the case (and the closes the component
// makes right after it), the LogonFailed line that must follow, and what
// becomes of the three connections. The component's tests play them through
// the fake sockets, the console host's tests load them into loopback servers.

#include "kit/logon_script.h"

#include <quorvane/socket.h>

#include <QByteArray>
#include <QList>

namespace kit::logon {

struct Failure {
  const char* name;
  Account account;
  QList<Step> steps;
  QByteArray reason;
  QByteArray description;
  // The connections afterwards, as the fake sockets see them.
  quorvane::SocketState bnls;
  quorvane::SocketState bnet;
  quorvane::SocketState realm = quorvane::SocketState::Closed;

  QByteArray line() const { return "LogonFailed\t" + reason + "\t" + description; }
};

// Every case, with the servers and bot login of `base`; each case sets its
// own product and options.
QList<Failure> failures(const Account& base);

}  // namespace kit::logon
