// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

namespace quorvane {

class Socket;

// Collects one packet's payload field by field; a send operation puts the
// protocol's header in front, writes the frame to a socket and empties the buffer.
class PacketBuffer {
public:
  // Frames are at most this long: the length travels as a signed 16-bit value.
  static constexpr int MaxFrameLength = 0x7FFF;

  void InsertDWORDArray(const QList<qint32>& values);
  void InsertDWORD(qint32 value);
  void InsertData(const QByteArray& data);
  void InsertWORD(qint32 value);
  void InsertBYTE(quint8 value);
  void InsertBytes(const QByteArray& hexText);
  void InsertNTString(const QByteArray& text);
  void InsertATString(const QByteArray& text);
  void InsertNonNTString(const QByteArray& text);
  void InsertNonNTStringArray(const QList<QByteArray>& texts);
  static QByteArray MakeDWORD(qint32 value);
  static QByteArray MakeWORD(qint32 value);
  void Clear();

  void SendPacket(Socket& socket, quint8 id);
  void SendRPacket(Socket& socket, quint8 id);
  void SendBNLSPacket(Socket& socket, quint8 id);

  const QByteArray& payload() const { return m_payload; }

private:
  // Sends header + payload when the socket is connected and the frame fits;
  // the payload is dropped either way, so the next packet starts clean.
  void sendFrame(Socket& socket, const QByteArray& header);

  QByteArray m_payload;
};

}  // namespace quorvane
