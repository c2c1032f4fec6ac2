// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

class CRC32;
struct Session;

// Handlers of the BNLS replies, each given one whole message (header included)
// and returning whether the component still exists.

// Authorization: 0x0E server code, 0x0F granted, 0x0D NLS revision.
bool handleAuthorizeReply(Session& s, const QByteArray& message);
bool handleAuthorizeProofReply(Session& s, const QByteArray& message);
bool handleNLSRevisionReply(Session& s, const QByteArray& message);

// Version check (0x1A) and CD-key hashes (0x01, 0x0C): they lead to packet 0x51.
bool handleVersionCheckReply(Session& s, const QByteArray& message);
bool handleKeyHashReply(Session& s, const QByteArray& message);
bool handleKeyHashesReply(Session& s, const QByteArray& message);

// Warcraft III account values (0x02, 0x03, 0x04), passed on to Battle.net.
bool handleWarcraft3Reply(Session& s, const QByteArray& message);

// The authorization proof: the CRC-32 of the bot password followed by the
// server code in 8 upper-case hexadecimal digits.
qint32 BNLSChecksum(CRC32& crc, const QByteArray& password, qint32 serverCode);

}  // namespace quorvane
