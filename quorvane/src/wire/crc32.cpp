// SPDX-License-Identifier: LGPL-3.0-or-later
#include "wire/crc32.h"

namespace quorvane {

void CRC32::BuildCRC32Table() {
  for (quint32 i = 0; i < 256; ++i) {
    quint32 c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    m_table[i] = c;
  }
  m_built = true;
}

qint32 CRC32::CRC32String(const QByteArray& data) {
  if (!m_built) BuildCRC32Table();
  quint32 crc = 0xFFFFFFFFu;
  for (char c : data) crc = m_table[(crc ^ static_cast<quint8>(c)) & 0xFF] ^ (crc >> 8);
  return static_cast<qint32>(~crc);
}

}  // namespace quorvane
