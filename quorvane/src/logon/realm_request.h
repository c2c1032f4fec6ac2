// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

struct Session;

// 0x34: asks for the realms (the list is not read: the Realm setting names one).
void requestRealmList(Session& s);
// The 0x34 reply: hash the realm password; its second step sends 0x3E.
void handleRealmList(Session& s);
// The 0x3E reply: keep the realm logon values and connect to the realm server.
// A reply that gives no ticket ends the realm path here: nothing is kept and
// nothing connects; a refusal (an error status, a realm that does not exist)
// fails the logon. Returns whether the component still exists.
bool handleRealmLogonReply(Session& s, const QByteArray& frame);

}  // namespace quorvane
