// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

namespace quorvane {

// Packet 0x50 from the server: the server token and what the version check needs.
struct AuthInfo {
  qint32 logonType = 0;  // 0 the old password hash, 1 and 2 the NLS revision of Warcraft III's logon
  qint32 serverToken = 0;
  QByteArray archiveTime;  // 8 bytes, a FILETIME
  QByteArray archiveName;
  QByteArray formula;
};

// Logon type, server token, UDP value, archive FILETIME, archive name,
// formula. Whatever follows the formula (Warcraft III servers sign the packet
// there) is not part of it. Nothing when the packet is cut short.
std::optional<AuthInfo> readAuthInfo(const QByteArray& frame);

// Packet 0x51's verdict as the VersionCheck event numbers it: 0 passed, 1
// invalid version, 2 invalid CD-key, 3 old version, 4 key for another product,
// 5 key banned, 6 key in use. Nothing for a reply without a verdict or with an
// unknown one.
std::optional<qint32> readAuthCheckCode(const QByteArray& frame);
// The text that follows packet 0x51's verdict: the name of whoever uses a key
// already in use, the update file a refused version needs. Empty when there is none.
QByteArray readAuthCheckInfo(const QByteArray& frame);

}  // namespace quorvane
