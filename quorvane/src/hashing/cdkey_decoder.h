// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// The three values a CD-key encodes. The product and public values travel in
// packet 0x51; the private value only inside the key block's hash: 4 bytes
// (a little-endian DWORD) for 13- and 16-character keys, 10 bytes for
// 26-character keys.
struct DecodedCdKey {
  quint32 keyLength = 0;
  quint32 product = 0;
  quint32 publicValue = 0;
  QByteArray privateValue;
};

enum class CdKeyError {
  None,
  WrongLength,   // not 13, 16 or 26 characters once normalised
  BadCharacter,  // a character outside the alphabet of its length
  BadChecksum,   // a 13- or 16-character key whose check fails (a typing error)
};

struct CdKeyDecoding {
  CdKeyError error = CdKeyError::None;
  DecodedCdKey key;  // only meaningful when error is None

  explicit operator bool() const { return error == CdKeyError::None; }
};

// Decodes a key as typed (normalised first, see normalizeCdKey): 13 digits
// (Starcraft, Brood War), 16 characters (Warcraft II, Diablo II, Lord of
// Destruction) or 26 characters (Warcraft III). 26-character keys carry no
// check of their own: any key of the right alphabet decodes.
CdKeyDecoding decodeCdKey(const QByteArray& typedKey);

}  // namespace quorvane
