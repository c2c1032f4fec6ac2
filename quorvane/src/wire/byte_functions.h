// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// Integer readers: little-endian; input shorter than the value reads as zero bytes.
qint32 GetDWORD(const QByteArray& data);
qint32 GetWORD(const QByteArray& data);
// The DWORD at the start of x, or 0 when x holds fewer than 4 bytes.
qint32 MakeLong(const QByteArray& x);
// The DWORD/WORD at an offset of a received packet; missing bytes read as zero.
qint32 dwordAt(const QByteArray& packet, qsizetype offset);
qint32 wordAt(const QByteArray& packet, qsizetype offset);
quint8 byteAt(const QByteArray& packet, qsizetype offset);
// The DWORD at an offset, or 0 when the packet ends before its last byte.
qint32 wholeDwordAt(const QByteArray& packet, qsizetype offset);
// Bytes from offset up to the first zero byte (or the end); empty past the end.
QByteArray stringAt(const QByteArray& packet, qsizetype offset);

// Upper-case hexadecimal digits, two per byte, no separator: 0A FF gives "0AFF".
QByteArray ToHex(const QByteArray& data);
// Each byte as a blank and two upper-case hexadecimal digits: " 0A FF".
QByteArray HexDump(const QByteArray& data);
// The first 4 bytes (an IPv4 address in network order) as dotted decimal.
QByteArray makeserver(const QByteArray& data);
// The text before the first zero byte, or the whole text.
QByteArray TextBeforeNul(const QByteArray& text);

}  // namespace quorvane
