// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include "hashing/cdkey_decoder.h"

#include <QByteArray>

#include <optional>

namespace quorvane {

// The 36-byte block of one CD-key for packet 0x51, as BNLS 0x01 returns it: key
// length, product value, public value, a zero DWORD (all little-endian), then
// the 20-byte hash of client token, server token, product, public and private
// value (brokenSha1 with a zero DWORD before the private value for 13- and
// 16-character keys; standard SHA-1 over the 10-byte private value for
// 26-character keys). The key may be typed as the user wrote it; an invalid key
// gives no block. Lord of Destruction sends two blocks made with the same tokens.
std::optional<QByteArray> keyBlock(const QByteArray& key, quint32 clientToken, quint32 serverToken);
QByteArray keyBlock(const DecodedCdKey& key, quint32 clientToken, quint32 serverToken);

// A fresh client token for one logon, from the system's random source.
quint32 newClientToken();

}  // namespace quorvane
