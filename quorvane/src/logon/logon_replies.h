// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

struct Session;

// The Battle.net side of the logon. Handlers are given one whole frame and
// return whether the component still exists.

// Connects to the chat server (closing any connection there first) and raises
// BnetConnecting. Returns whether the component still exists.
bool connectToChatServer(Session& s);

// Packet 0x50, logon information: sent as soon as the Battle.net connection is up.
void sendLogonInformation(Session& s);
// Packet 0x51, version and CD-key check, from the values BNLS returned.
void sendVersionAndKeyCheck(Session& s);

// 0x50 (server token, version-check archive and formula) and 0x51 (verdict).
bool handleAuthInfo(Session& s, const QByteArray& frame);
bool handleAuthCheck(Session& s, const QByteArray& frame);

// The account logon of every product but Warcraft III: 0x3A, 0x2A, 0x31.
void startAccountLogon(Session& s);
bool handleLogonResponse(Session& s, const QByteArray& frame);
bool handleAccountCreated(Session& s, const QByteArray& frame);
bool handlePasswordChanged(Session& s, const QByteArray& frame);

// The Warcraft III account logon: 0x53, 0x52, 0x54.
bool handleWarcraft3Logon(Session& s, const QByteArray& frame);
bool handleWarcraft3Creation(Session& s, const QByteArray& frame);
bool handleWarcraft3Proof(Session& s, const QByteArray& frame);

}  // namespace quorvane
