// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/friend_packets.h"

#include "wire/field_reader.h"
#include "wire/packet_buffer.h"

#include <algorithm>

namespace quorvane {

namespace {

constexpr qsizetype kPayloadAt = 4;

// Status, location, product and location name: the part every friend packet shares.
void readState(FieldReader& r, FriendState& s) {
  s.status = r.byte();
  s.location = r.byte();
  s.product = productShown(r.bytes(4));
  s.locationName = r.string();
}

}  // namespace

QByteArray productShown(const QByteArray& wireBytes) {
  if (wireBytes.size() != 4 || wireBytes == QByteArray(4, '\0')) return {};
  QByteArray shown = wireBytes;
  std::reverse(shown.begin(), shown.end());
  return shown;
}

std::optional<QList<FriendState>> readFriendsList(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  const quint8 count = r.byte();
  QList<FriendState> list;
  for (int i = 0; i < count && r.whole(); ++i) {
    FriendState s;
    s.account = r.string();
    readState(r, s);
    list.append(s);
  }
  if (!r.whole()) return std::nullopt;
  return list;
}

std::optional<FriendUpdate> readFriendUpdate(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  FriendUpdate u;
  u.entry = r.byte();
  readState(r, u.state);
  if (!r.whole()) return std::nullopt;
  return u;
}

std::optional<FriendState> readFriendAdded(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  FriendState s;
  s.account = r.string();
  readState(r, s);
  if (!r.whole()) return std::nullopt;
  return s;
}

std::optional<quint8> readFriendRemoved(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  const quint8 entry = r.byte();
  if (!r.whole()) return std::nullopt;
  return entry;
}

std::optional<FriendMove> readFriendMoved(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  FriendMove m;
  m.from = r.byte();
  m.to = r.byte();
  if (!r.whole()) return std::nullopt;
  return m;
}

void sendFriendsListRequest(PacketBuffer& p, Socket& bnet) { p.SendPacket(bnet, 0x65); }

void sendFriendUpdateRequest(PacketBuffer& p, Socket& bnet, quint8 entry) {
  p.InsertBYTE(entry);
  p.SendPacket(bnet, 0x66);
}

}  // namespace quorvane
