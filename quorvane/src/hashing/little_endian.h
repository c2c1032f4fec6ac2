// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace quorvane {

// A DWORD as it travels: four bytes, least significant first.
inline QByteArray littleEndianDword(quint32 value) {
  QByteArray bytes(4, '\0');
  qToLittleEndian(value, bytes.data());
  return bytes;
}

}  // namespace quorvane
