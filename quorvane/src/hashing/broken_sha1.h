// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// The 160-bit hash that Battle.net and BNLS use for passwords and for the
// blocks of 13- and 16-character CD-keys. It runs SHA-1's rounds but is not
// SHA-1: the message is not padded (no 0x80 byte, no length; the last block is
// filled with zero bytes, and an empty message leaves the initial state), words
// are read little-endian, each expanded word is 1 rotated left by the XOR of
// four earlier words instead of that XOR rotated by 1, and the five state words
// come out little-endian. Always 20 bytes.
QByteArray brokenSha1(const QByteArray& data);

}  // namespace quorvane
