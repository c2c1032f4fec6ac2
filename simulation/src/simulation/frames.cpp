// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/frames.h"

namespace simulation {

// Little-endian: 0x11223344 gives the bytes 44 33 22 11.
QByteArray dword(quint32 v) {
  const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
  return QByteArray(b, 4);
}

QByteArray text(const QByteArray& value) { return value + QByteArray(1, '\0'); }

// The length counts the four header bytes too: a 6-byte payload gives length 10, written as 0A 00.
// Only the low 16 bits are kept.
QByteArray bnetFrame(quint8 id, const QByteArray& payload) {
  const qsizetype length = 4 + payload.size();
  return QByteArray("\xFF") + char(id) + char(length & 0xFF) + char((length >> 8) & 0xFF) + payload;
}

// The length counts the three header bytes (two for the length, one for the ID) plus the payload.
QByteArray bnlsFrame(quint8 id, const QByteArray& payload) {
  const qsizetype length = 3 + payload.size();
  return QByteArray(1, char(length & 0xFF)) + char((length >> 8) & 0xFF) + char(id) + payload;
}

QByteArray chatEventFrame(quint32 eventId, quint32 flags, quint32 ping, const QByteArray& username,
                          const QByteArray& message) {
  return bnetFrame(0x0F, dword(eventId) + dword(flags) + dword(ping) + dword(0x0100007F) + dword(0) +
                             dword(0xBAADF00D) + text(username) + text(message));
}

// Each missing byte reads as zero on its own, so a DWORD cut short after two bytes keeps its low
// two bytes.
quint32 dwordAt(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | quint8(at + i < b.size() ? b[at + i] : 0);
  return v;
}

quint16 wordAt(const QByteArray& b, qsizetype at) {
  return quint16(quint8(at < b.size() ? b[at] : 0) | (quint8(at + 1 < b.size() ? b[at + 1] : 0) << 8));
}

// Without a terminator the text runs to the end and `at` moves past the size, so later reads
// return empty or zero.
QByteArray textAt(const QByteArray& bytes, qsizetype& at) {
  if (at >= bytes.size()) return {};
  qsizetype end = bytes.indexOf('\0', at);
  if (end < 0) end = bytes.size();
  const QByteArray value = bytes.mid(at, end - at);
  at = end + 1;
  return value;
}

}  // namespace simulation
