// SPDX-License-Identifier: LGPL-3.0-or-later
#include "chat/profile_keys.h"

#include "wire/packet_buffer.h"
#include "wire/byte_functions.h"

namespace quorvane {

namespace {

constexpr quint8 kReadKeys = 0x26;
constexpr quint8 kWriteKeys = 0x27;
constexpr qsizetype kReplyValuesAt = 16;

}  // namespace

void sendProfileKeyRequest(PacketBuffer& p, Socket& bnet, quint32 requestId, const QByteArray& username,
                           const QList<QByteArray>& keyNames) {
  p.InsertDWORD(1);
  p.InsertDWORD(static_cast<qint32>(keyNames.size()));
  p.InsertDWORD(static_cast<qint32>(requestId));
  p.InsertNTString(username);
  for (const QByteArray& name : keyNames) p.InsertNTString(name);
  p.SendPacket(bnet, kReadKeys);
}

std::optional<quint32> readProfileRequestId(const QByteArray& frame) {
  constexpr qsizetype kRequestIdAt = 12;
  if (frame.size() < kRequestIdAt + 4) return std::nullopt;
  return static_cast<quint32>(dwordAt(frame, kRequestIdAt));
}

// The zero-terminated values; the empty piece after the last terminator is not one.
QList<QByteArray> readProfileValues(const QByteArray& frame) {
  QList<QByteArray> values = frame.mid(kReplyValuesAt).split('\0');
  if (values.last().isEmpty()) values.removeLast();
  return values;
}

void sendProfileKeyWrite(PacketBuffer& p, Socket& bnet, const QByteArray& username,
                         const QList<QByteArray>& namesThenValues) {
  const qsizetype pairs = namesThenValues.size() / 2;
  if (pairs == 0) return;
  p.InsertDWORD(1);
  p.InsertDWORD(static_cast<qint32>(pairs));
  p.InsertNTString(username);
  for (qsizetype i = 0; i < 2 * pairs; ++i) p.InsertNTString(namesThenValues[i]);
  p.SendPacket(bnet, kWriteKeys);
}

}  // namespace quorvane
