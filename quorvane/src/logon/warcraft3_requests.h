// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

struct Session;

// The Warcraft III account values asked of BNLS, whose replies go on to
// Battle.net, or with local hashing computed and sent on at once.
void requestLogonChallenge(Session& s);                              // 0x02: account and password
bool requestLogonProof(Session& s, const QByteArray& serverValues);  // 0x03: salt and server key
void requestAccountCreation(Session& s);                             // 0x04: account and password

}  // namespace quorvane
