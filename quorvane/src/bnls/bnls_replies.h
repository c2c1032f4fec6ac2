#pragma once

#include <QByteArray>

class Quorvane;

namespace quorvane {

struct Session;

// Handlers of the BNLS replies, each given one whole message (header included).

// Authorization: 0x0E server code, 0x0F granted, 0x0D NLS revision.
void handleAuthorizeReply(Quorvane& q, Session& s, const QByteArray& message);
void handleAuthorizeProofReply(Quorvane& q, Session& s);
void handleNLSRevisionReply(Quorvane& q, const QByteArray& message);

// Version check (0x1A) and CD-key hashes (0x01, 0x0C): they lead to packet 0x51.
void handleVersionCheckReply(Quorvane& q, Session& s, const QByteArray& message);
void handleKeyHashReply(Quorvane& q, Session& s, const QByteArray& message);
void handleKeyHashesReply(Quorvane& q, Session& s, const QByteArray& message);

// Warcraft III account values (0x02, 0x03, 0x04), passed on to Battle.net.
void handleWarcraft3Reply(Session& s, const QByteArray& message);

}  // namespace quorvane
