// SPDX-License-Identifier: LGPL-3.0-or-later
#include "wire/field_reader.h"

#include "wire/byte_functions.h"

namespace quorvane {

quint8 FieldReader::byte() {
  if (m_offset >= m_packet.size()) {
    m_whole = false;
    return 0;
  }
  return static_cast<quint8>(m_packet[m_offset++]);
}

qint32 FieldReader::dword() {
  const qint32 value = dwordAt(m_packet, m_offset);
  if (m_offset + 4 > m_packet.size()) m_whole = false;
  m_offset += 4;
  return value;
}

QByteArray FieldReader::bytes(qsizetype count) {
  if (m_offset + count > m_packet.size()) {
    m_whole = false;
    m_offset = m_packet.size();
    return {};
  }
  const QByteArray out = m_packet.mid(m_offset, count);
  m_offset += count;
  return out;
}

QByteArray FieldReader::string() {
  const qsizetype nul = m_offset < m_packet.size() ? m_packet.indexOf('\0', m_offset) : -1;
  if (nul < 0) {
    m_whole = false;
    m_offset = m_packet.size();
    return {};
  }
  const QByteArray out = m_packet.mid(m_offset, nul - m_offset);
  m_offset = nul + 1;
  return out;
}

QByteArray FieldReader::rest() {
  if (m_offset >= m_packet.size()) return {};
  const QByteArray out = m_packet.mid(m_offset);
  m_offset = m_packet.size();
  return out;
}

}  // namespace quorvane
