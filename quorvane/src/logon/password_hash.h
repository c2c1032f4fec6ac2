// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

struct Session;

// Hash modes: what the current sequence of BNLS 0x0B replies is for.
enum HashMode : qint32 { HashLogon = 1, HashCreation = 2, HashChange = 3 };

// Starts a hash sequence with the single hash of `password`. In HashLogon mode
// `passwordLogon` says whether it ends in the account logon (0x3A) or the realm
// logon (0x3E). The step counter starts again at 0 for every sequence, so a
// sequence cut off earlier (a dropped connection, a refused change) cannot
// throw the next one out of step.
void startPasswordHash(Session& s, qint32 mode, const QByteArray& password, bool passwordLogon);

// One BNLS 0x0B reply: the next step of the current sequence.
bool handleHashReply(Session& s, const QByteArray& message);

}  // namespace quorvane
