// SPDX-License-Identifier: LGPL-3.0-or-later
#include "wire/reassembler.h"

#include "wire/byte_functions.h"

namespace quorvane {

void Reassembler::append(const QByteArray& bytes) {
  if (m_start > 0 && m_start >= m_buffer.size() / 2) {
    m_buffer.remove(0, m_start);
    m_start = 0;
  }
  m_buffer.append(bytes);
}

Reassembler::Result Reassembler::next(QByteArray& frame) {
  if (buffered() < m_format.minBuffered) return Result::NeedMore;
  const qint32 length = wordAt(m_buffer, m_start + m_format.lengthOffset);
  if (length < m_format.headerSize || length >= 0x8000) {
    frame = m_buffer.mid(m_start, m_format.headerSize);
    clear();
    return Result::Invalid;
  }
  if (buffered() < length) return Result::NeedMore;
  frame = m_buffer.mid(m_start, length);
  m_start += length;
  if (m_start == m_buffer.size()) clear();
  return Result::Frame;
}

quint8 Reassembler::idOf(const QByteArray& header) const {
  // Battle.net: 0xFF, ID, length; BNLS and realm: length, ID.
  return static_cast<quint8>(byteAt(header, m_format.lengthOffset == 0 ? 2 : 1));
}

qint32 Reassembler::lengthOf(const QByteArray& header) const { return wordAt(header, m_format.lengthOffset); }

void Reassembler::clear() {
  m_buffer.clear();
  m_start = 0;
}

}  // namespace quorvane
