// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// The reason word and the sentence LogonFailed gives for a refusal, carrying
// the server's own text or number where it gave one.
struct Refusal {
  const char* reason;
  QByteArray description;
};

// Packet 0x51's verdict, as VersionCheck numbers it (1 to 6), with the text
// that followed it and the version byte that was sent.
Refusal versionCheckRefusal(qint32 code, const QByteArray& info, qint32 versionByte);

// The Warcraft III account replies: 0x52 (creation) and 0x53 (logon) statuses.
QByteArray warcraft3CreationRefusal(const QByteArray& account, quint32 status);
QByteArray warcraft3LogonRefusal(const QByteArray& account, quint32 status);

// The chat server's 0x3E reply refused the realm: its status, or 0 for a
// realm that does not exist.
QByteArray realmLogonRefusal(const QByteArray& realm, quint32 status);
// The realm server's answer to the character logon (realm message 0x07).
QByteArray characterRefusal(const QByteArray& character, qint32 result);

// Replies the logon cannot go on from. `what` names the reply ("the account
// logon (packet 0x3A)"); `field` what was unknown ("status").
QByteArray unknownReplyValue(const char* what, const char* field, quint32 value, int digits);
// A reply too short to hold `missing` ("its status").
QByteArray shortReply(quint8 packet, qsizetype size, const char* missing);
// A frame length no frame can have, on the connection to `server` ("chat", "BNLS", "realm").
QByteArray impossibleFrame(const char* server, const char* kind, quint8 id, qint32 length);

// "0x" and upper-case hexadecimal digits, at least `digits` of them.
QByteArray hexNumber(quint32 value, int digits);

}  // namespace quorvane
