// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

struct Session;

// Local hashing. With the LocalHashing setting on, everything BNLS would
// compute from the password or a CD-key is computed here instead, each beside
// the BNLS request it replaces, and sent on to Battle.net at once: neither the
// password nor a key ever reaches BNLS, which is still asked for its
// authorization, the NLS revision and the version check. Functions that raise
// events return whether the component still exists.

// At Connect. With local hashing a CD-key that cannot be valid (its length, a
// character outside its alphabet, a failed check) is refused before anything
// is sent: BNLSDataError 1, as for a key BNLS refuses, then LogonFailed
// CDKeyMalformed. Returns whether the logon may start.
bool keysFitForLogon(Session& s);

// The server's logon type (its 0x50) chooses the NLS revision of the Warcraft III logon.
void noteLogonType(Session& s, qint32 logonType);

// In place of BNLS 0x01 or 0x0C: the key blocks under a fresh client token, then packet 0x51.
bool sendLocalKeyCheck(Session& s);

// In place of the BNLS 0x0B sequence startPasswordHash has just begun: its
// hashes at once, then packet 0x3A, 0x3E, 0x2A or 0x31.
void sendLocalPasswordHashes(Session& s, const QByteArray& password);

// Warcraft III, in place of BNLS 0x02, 0x03 and 0x04: packet 0x53 with A, packet
// 0x54 with the proof M1 for the server's salt and B (a B that no server
// knowing the account would send fails the logon), packet 0x52 with a fresh
// salt and its verifier.
void sendLocalLogonChallenge(Session& s);
bool sendLocalLogonProof(Session& s, const QByteArray& saltAndB);
void sendLocalAccountCreation(Session& s);

// Whether the server's 0x54 acceptance carries the proof M2 that only a server
// holding the account's verifier can give. When it does not, the logon fails
// (LogonEvent 1), both connections close (that server is not the account's),
// and LogonFailed ServerUnproven gives `description`.
bool serverProvedAccount(Session& s, const QByteArray& frame);
bool refuseUnprovenServer(Session& s, const QByteArray& description);

// BNLS replies that answer requests local hashing never sends; one that arrives
// anyway is not acted on.
bool computedLocally(quint8 bnlsMessageId);

}  // namespace quorvane
