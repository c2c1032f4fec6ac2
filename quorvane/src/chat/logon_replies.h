#pragma once

#include <QByteArray>

class Quorvane;

namespace quorvane {

struct Session;

// Handlers of the Battle.net logon replies, each given one whole frame.

// 0x50 (server token, version-check archive and formula) and 0x51 (verdict).
void handleAuthInfo(Session& s, const QByteArray& frame);
void handleAuthCheck(Quorvane& q, Session& s, const QByteArray& frame);

// The account logon of every product but Warcraft III: 0x3A, 0x2A, 0x31.
void startAccountLogon(Session& s);
void handleLogonResponse(Quorvane& q, Session& s, const QByteArray& frame);
void handleAccountCreated(Quorvane& q, Session& s);
void handlePasswordChanged(Quorvane& q, Session& s, const QByteArray& frame);

// The Warcraft III account logon: 0x53, 0x52, 0x54.
void handleWarcraft3Logon(Quorvane& q, Session& s, const QByteArray& frame);
void handleWarcraft3Creation(Session& s, const QByteArray& frame);
void handleWarcraft3Proof(Quorvane& q, Session& s, const QByteArray& frame);

}  // namespace quorvane
