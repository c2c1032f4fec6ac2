// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// Reads the fields of a received packet one after another. A field that runs
// past the end of the packet (or a string without its zero byte) reads as zero
// or empty and leaves the reader not whole, so a handler can tell a short
// packet from a well-formed one without ever reading beyond it.
class FieldReader {
public:
  FieldReader(const QByteArray& packet, qsizetype offset) : m_packet(packet), m_offset(offset) {}

  quint8 byte();
  qint32 dword();
  QByteArray bytes(qsizetype count);
  QByteArray string();  // the bytes before the next zero byte, which it passes
  QByteArray rest();    // everything left

  // Every field read so far lay wholly inside the packet.
  bool whole() const { return m_whole; }

private:
  const QByteArray& m_packet;
  qsizetype m_offset;
  bool m_whole = true;
};

}  // namespace quorvane
