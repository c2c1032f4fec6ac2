// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/clan_packets.h"

#include "wire/field_reader.h"
#include "wire/packet_buffer.h"

namespace quorvane {

namespace {

constexpr qsizetype kPayloadAt = 4;

quint32 u32(FieldReader& r) { return static_cast<quint32>(r.dword()); }

template <typename T>
std::optional<T> ifWhole(const FieldReader& r, T value) {
  if (!r.whole()) return std::nullopt;
  return value;
}

QList<QByteArray> counted(FieldReader& r) {
  const quint8 count = r.byte();
  QList<QByteArray> names;
  for (int i = 0; i < count && r.whole(); ++i) names.append(r.string());
  return names;
}

// Names up to the end of the frame; a last one without its zero byte cuts the frame short.
QList<QByteArray> untilEnd(FieldReader& r, const QByteArray& frame, qsizetype at) {
  QList<QByteArray> names;
  const QByteArray rest = frame.mid(at);
  if (rest.isEmpty()) return names;
  if (!rest.endsWith('\0')) {
    (void)r.bytes(rest.size() + 1);  // marks the reader short
    return names;
  }
  names = rest.chopped(1).split('\0');
  (void)r.rest();
  return names;
}

ClanMemberState member(FieldReader& r) {
  ClanMemberState m;
  m.name = r.string();
  m.rank = r.byte();
  m.status = r.byte();
  m.location = r.string();
  return m;
}

}  // namespace

std::optional<ClanNamesReply> readClanCandidates(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  ClanNamesReply c;
  c.cookie = u32(r);
  c.result = r.byte();
  c.names = counted(r);
  return ifWhole(r, c);
}

std::optional<ClanNamesReply> readClanFoundersReply(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  ClanNamesReply c;
  c.cookie = u32(r);
  c.result = r.byte();
  if (r.whole()) c.names = untilEnd(r, frame, kPayloadAt + 5);
  return ifWhole(r, c);
}

std::optional<ClanInvitation> readClanCreationInvitation(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  ClanInvitation i;
  i.cookie = u32(r);
  i.tag = u32(r);
  i.clanName = r.string();
  i.inviter = r.string();
  i.invited = counted(r);
  return ifWhole(r, i);
}

std::optional<ClanInfo> readClanInfo(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  (void)r.byte();  // always zero
  ClanInfo c;
  c.tag = u32(r);
  c.rank = r.byte();
  return ifWhole(r, c);
}

std::optional<ClanReply> readClanReply(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  ClanReply c;
  c.cookie = u32(r);
  c.result = r.byte();
  return ifWhole(r, c);
}

std::optional<ClanInvitation> readClanInvitation(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  ClanInvitation i;
  i.cookie = u32(r);
  i.tag = u32(r);
  i.clanName = r.string();
  i.inviter = r.string();
  return ifWhole(r, i);
}

std::optional<ClanMotd> readClanMotd(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  ClanMotd m;
  m.cookie = u32(r);
  (void)r.dword();  // always zero
  m.text = r.string();
  return ifWhole(r, m);
}

std::optional<ClanRoster> readClanRoster(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  ClanRoster roster;
  roster.cookie = u32(r);
  const quint8 count = r.byte();
  for (int i = 0; i < count && r.whole(); ++i) roster.members.append(member(r));
  return ifWhole(r, roster);
}

std::optional<QByteArray> readClanMemberRemoved(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  const QByteArray name = r.string();
  return ifWhole(r, name);
}

std::optional<ClanMemberState> readClanMemberUpdate(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  const ClanMemberState m = member(r);
  return ifWhole(r, m);
}

std::optional<ClanRankChange> readClanRankChange(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  ClanRankChange c;
  c.oldRank = r.byte();
  c.newRank = r.byte();
  c.by = r.string();
  return ifWhole(r, c);
}

std::optional<ClanMemberInfo> readClanMemberInfo(const QByteArray& frame) {
  FieldReader r(frame, kPayloadAt);
  ClanMemberInfo m;
  m.cookie = u32(r);
  m.result = r.byte();
  if (!r.whole()) return std::nullopt;
  // A refusal may end here; what follows it, if anything, is not read.
  if (m.result != 0) return ClanMemberInfo{m.cookie, m.result, {}, 0, 0};
  m.clanName = r.string();
  m.rank = r.byte();
  const quint32 low = u32(r);
  const quint32 high = u32(r);
  m.joined = (quint64{high} << 32) | low;
  return ifWhole(r, m);
}

void sendClanFindCandidates(PacketBuffer& p, Socket& bnet, quint32 cookie, quint32 tag) {
  p.InsertDWORD(static_cast<qint32>(cookie));
  p.InsertDWORD(static_cast<qint32>(tag));
  p.SendPacket(bnet, 0x70);
}

void sendClanInviteFounders(PacketBuffer& p, Socket& bnet, quint32 cookie, const QByteArray& clanName, quint32 tag,
                            const QList<QByteArray>& names) {
  p.InsertDWORD(static_cast<qint32>(cookie));
  p.InsertNTString(clanName);
  p.InsertDWORD(static_cast<qint32>(tag));
  p.InsertBYTE(static_cast<quint8>(names.size()));
  for (const QByteArray& name : names) p.InsertNTString(name);
  p.SendPacket(bnet, 0x71);
}

namespace {

// The answer to an invitation: to found a clan (0x72) or to join one (0x79).
void sendInvitationAnswer(PacketBuffer& p, Socket& bnet, quint8 id, quint32 cookie, quint32 tag,
                          const QByteArray& inviter, quint8 answer) {
  p.InsertDWORD(static_cast<qint32>(cookie));
  p.InsertDWORD(static_cast<qint32>(tag));
  p.InsertNTString(inviter);
  p.InsertBYTE(answer);
  p.SendPacket(bnet, id);
}

// A request about one member: an invitation (0x77) or a removal (0x78).
void sendMemberRequest(PacketBuffer& p, Socket& bnet, quint8 id, quint32 cookie, const QByteArray& name) {
  p.InsertDWORD(static_cast<qint32>(cookie));
  p.InsertNTString(name);
  p.SendPacket(bnet, id);
}

}  // namespace

void sendClanCreationAnswer(PacketBuffer& p, Socket& bnet, quint32 cookie, quint32 tag, const QByteArray& inviter,
                            quint8 answer) {
  sendInvitationAnswer(p, bnet, 0x72, cookie, tag, inviter, answer);
}

void sendClanInvite(PacketBuffer& p, Socket& bnet, quint32 cookie, const QByteArray& name) {
  sendMemberRequest(p, bnet, 0x77, cookie, name);
}

void sendClanRemoveMember(PacketBuffer& p, Socket& bnet, quint32 cookie, const QByteArray& name) {
  sendMemberRequest(p, bnet, 0x78, cookie, name);
}

void sendClanInvitationAnswer(PacketBuffer& p, Socket& bnet, quint32 cookie, quint32 tag, const QByteArray& inviter,
                              quint8 answer) {
  sendInvitationAnswer(p, bnet, 0x79, cookie, tag, inviter, answer);
}

void sendClanRankChange(PacketBuffer& p, Socket& bnet, quint32 cookie, const QByteArray& name, quint8 rank) {
  p.InsertDWORD(static_cast<qint32>(cookie));
  p.InsertNTString(name);
  p.InsertBYTE(rank);
  p.SendPacket(bnet, 0x7A);
}

void sendClanSetMotd(PacketBuffer& p, Socket& bnet, quint32 cookie, const QByteArray& text) {
  p.InsertDWORD(static_cast<qint32>(cookie));
  p.InsertNTString(text);
  p.SendPacket(bnet, 0x7B);
}

void sendClanMotdRequest(PacketBuffer& p, Socket& bnet, quint32 cookie) {
  p.InsertDWORD(static_cast<qint32>(cookie));
  p.SendPacket(bnet, 0x7C);
}

void sendClanRosterRequest(PacketBuffer& p, Socket& bnet, quint32 cookie) {
  p.InsertDWORD(static_cast<qint32>(cookie));
  p.SendPacket(bnet, 0x7D);
}

void sendClanMemberInfoRequest(PacketBuffer& p, Socket& bnet, quint32 cookie, quint32 tag, const QByteArray& name) {
  p.InsertDWORD(static_cast<qint32>(cookie));
  p.InsertDWORD(static_cast<qint32>(tag));
  p.InsertNTString(name);
  p.SendPacket(bnet, 0x82);
}

}  // namespace quorvane
