// SPDX-License-Identifier: LGPL-3.0-or-later
#include "wire/packet_buffer.h"

#include <quorvane/socket.h>

namespace quorvane {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A pair of hexadecimal characters; blanks are skipped, the first other
// non-digit ends the number.
quint8 readHexPair(const QByteArray& pair) {
  int value = 0;
  for (char c : pair) {
    if (c == ' ') continue;
    const int digit = hexDigit(c);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return static_cast<quint8>(value);
}

}  // namespace

void PacketBuffer::InsertDWORDArray(const QList<qint32>& values) {
  for (qint32 v : values) InsertDWORD(v);
}

void PacketBuffer::InsertDWORD(qint32 value) { m_payload.append(MakeDWORD(value)); }

void PacketBuffer::InsertData(const QByteArray& data) { m_payload.append(data); }

void PacketBuffer::InsertWORD(qint32 value) { m_payload.append(MakeWORD(value)); }

void PacketBuffer::InsertBYTE(quint8 value) { m_payload.append(static_cast<char>(value)); }

void PacketBuffer::InsertBytes(const QByteArray& hexText) {
  QByteArray bytes;
  for (qsizetype i = 0; i < hexText.size(); i += 3) bytes.append(static_cast<char>(readHexPair(hexText.mid(i, 2))));
  m_payload.append(bytes);
}

void PacketBuffer::InsertNTString(const QByteArray& text) {
  m_payload.append(text);
  m_payload.append('\0');
}

void PacketBuffer::InsertATString(const QByteArray& text) {
  m_payload.append(text);
  m_payload.append('\n');
}

void PacketBuffer::InsertNonNTString(const QByteArray& text) { m_payload.append(text); }

void PacketBuffer::InsertNonNTStringArray(const QList<QByteArray>& texts) {
  for (const QByteArray& t : texts) m_payload.append(t);
}

QByteArray PacketBuffer::MakeDWORD(qint32 value) {
  const auto v = static_cast<quint32>(value);
  const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                         static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
  return QByteArray(bytes, 4);
}

QByteArray PacketBuffer::MakeWORD(qint32 value) {
  const auto v = static_cast<quint32>(value);
  const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  return QByteArray(bytes, 2);
}

void PacketBuffer::Clear() { m_payload.clear(); }

void PacketBuffer::SendPacket(Socket& socket, quint8 id) {
  QByteArray header;
  header.append(static_cast<char>(0xFF));
  header.append(static_cast<char>(id));
  header.append(MakeWORD(static_cast<qint32>(m_payload.size() + 4)));
  sendFrame(socket, header);
}

void PacketBuffer::SendRPacket(Socket& socket, quint8 id) {
  QByteArray header = MakeWORD(static_cast<qint32>(m_payload.size() + 3));
  header.append(static_cast<char>(id));
  sendFrame(socket, header);
}

void PacketBuffer::SendBNLSPacket(Socket& socket, quint8 id) { SendRPacket(socket, id); }

void PacketBuffer::sendFrame(Socket& socket, const QByteArray& header) {
  if (socket.state() == SocketState::Connected && header.size() + m_payload.size() <= MaxFrameLength)
    socket.send(header + m_payload);
  Clear();
}

}  // namespace quorvane
