// SPDX-License-Identifier: LGPL-3.0-or-later
#include "wire/byte_functions.h"

#include <cstring>

namespace quorvane {

quint8 byteAt(const QByteArray& packet, qsizetype offset) {
  if (offset < 0 || offset >= packet.size()) return 0;
  return static_cast<quint8>(packet[offset]);
}

qint32 dwordAt(const QByteArray& packet, qsizetype offset) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | byteAt(packet, offset + i);
  return static_cast<qint32>(v);
}

qint32 wordAt(const QByteArray& packet, qsizetype offset) {
  return static_cast<qint32>(byteAt(packet, offset) | (byteAt(packet, offset + 1) << 8));
}

QByteArray stringAt(const QByteArray& packet, qsizetype offset) {
  if (offset < 0 || offset >= packet.size()) return {};
  const char* begin = packet.constData() + offset;
  const auto* nul = static_cast<const char*>(std::memchr(begin, '\0', static_cast<size_t>(packet.size() - offset)));
  return QByteArray(begin, nul ? nul - begin : packet.size() - offset);
}

qint32 GetDWORD(const QByteArray& data) { return dwordAt(data, 0); }

qint32 GetWORD(const QByteArray& data) { return wordAt(data, 0); }

qint32 wholeDwordAt(const QByteArray& packet, qsizetype offset) {
  return offset >= 0 && offset + 4 <= packet.size() ? dwordAt(packet, offset) : 0;
}

qint32 MakeLong(const QByteArray& x) { return wholeDwordAt(x, 0); }

QByteArray ToHex(const QByteArray& data) { return data.toHex().toUpper(); }

QByteArray HexDump(const QByteArray& data) {
  static const char digits[] = "0123456789ABCDEF";
  QByteArray out(data.size() * 3, ' ');
  char* p = out.data();
  for (char c : data) {
    const auto b = static_cast<unsigned char>(c);
    p[1] = digits[b >> 4];
    p[2] = digits[b & 0x0F];
    p += 3;
  }
  return out;
}

QByteArray makeserver(const QByteArray& data) {
  QByteArray out;
  for (int i = 0; i < 4; ++i) {
    if (i) out.append('.');
    out.append(QByteArray::number(byteAt(data, i)));
  }
  return out;
}

QByteArray TextBeforeNul(const QByteArray& text) {
  const qsizetype nul = text.indexOf('\0');
  return nul < 0 ? text : text.left(nul);
}

}  // namespace quorvane
