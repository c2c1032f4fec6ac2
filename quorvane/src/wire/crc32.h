// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <array>

namespace quorvane {

// The reflected CRC-32 of ISO-HDLC (polynomial 0xEDB88320), from a table
// built on first use.
class CRC32 {
public:
  qint32 CRC32String(const QByteArray& data);

private:
  void BuildCRC32Table();

  bool m_built = false;
  std::array<quint32, 256> m_table{};
};

}  // namespace quorvane
