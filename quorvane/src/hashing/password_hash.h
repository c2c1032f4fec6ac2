// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// The 20-byte hash of a password as BNLS 0x0B gives it: the password's bytes as
// they stand, no case folding. Account creation (0x2A) and the new password of a
// change (0x31) send it.
QByteArray singlePasswordHash(const QByteArray& password);

// The single hash of the 28 bytes client token, server token (DWORDs,
// little-endian) and the single hash of the password. The account logon (0x3A),
// the old password of a change (0x31) and the realm logon (0x3E) send it.
QByteArray composedPasswordHash(const QByteArray& password, quint32 clientToken, quint32 serverToken);

}  // namespace quorvane
