// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace quorvane {

class PacketBuffer;
class Socket;

// Clan packets (0x70 to 0x82). A clan tag travels as a DWORD (see clan_words.h
// for its text); every request of the client carries a cookie the server's
// answer echoes. Each reader returns nothing for a frame cut short anywhere.

// 0x77, 0x78, 0x7A: a request's cookie and result.
struct ClanReply {
  quint32 cookie = 0;
  quint8 result = 0;
};
// 0x70 (candidates for a new clan) and 0x71 (the founders who could not be invited).
struct ClanNamesReply {
  quint32 cookie = 0;
  quint8 result = 0;
  QList<QByteArray> names;
};
// 0x79 (to join a clan) and 0x72 (to found one, with the others invited).
struct ClanInvitation {
  quint32 cookie = 0;
  quint32 tag = 0;
  QByteArray clanName;
  QByteArray inviter;
  QList<QByteArray> invited;
};
// 0x75: the account's clan and rank.
struct ClanInfo {
  quint32 tag = 0;
  quint8 rank = 0;
};
// A member in the roster (0x7D) or a change of one (0x7F).
struct ClanMemberState {
  QByteArray name;
  quint8 rank = 0;
  quint8 status = 0;  // 0 offline, 1 online
  QByteArray location;
};
struct ClanRoster {
  quint32 cookie = 0;
  QList<ClanMemberState> members;
};
struct ClanMotd {
  quint32 cookie = 0;
  QByteArray text;
};
// 0x81: the account's own rank was changed by someone.
struct ClanRankChange {
  quint8 oldRank = 0;
  quint8 newRank = 0;
  QByteArray by;
};
// 0x82: what the server knows of a member; after a refusal only the result counts.
struct ClanMemberInfo {
  quint32 cookie = 0;
  quint8 result = 0;
  QByteArray clanName;
  quint8 rank = 0;
  quint64 joined = 0;  // FILETIME: 100 ns since 1601-01-01 UTC
};

std::optional<ClanNamesReply> readClanCandidates(const QByteArray& frame);          // 0x70
std::optional<ClanNamesReply> readClanFoundersReply(const QByteArray& frame);       // 0x71
std::optional<ClanInvitation> readClanCreationInvitation(const QByteArray& frame);  // 0x72
std::optional<ClanInfo> readClanInfo(const QByteArray& frame);                      // 0x75
std::optional<ClanReply> readClanReply(const QByteArray& frame);                    // 0x77, 0x78, 0x7A
std::optional<ClanInvitation> readClanInvitation(const QByteArray& frame);          // 0x79
std::optional<ClanMotd> readClanMotd(const QByteArray& frame);                      // 0x7C
std::optional<ClanRoster> readClanRoster(const QByteArray& frame);                  // 0x7D
std::optional<QByteArray> readClanMemberRemoved(const QByteArray& frame);           // 0x7E
std::optional<ClanMemberState> readClanMemberUpdate(const QByteArray& frame);       // 0x7F
std::optional<ClanRankChange> readClanRankChange(const QByteArray& frame);          // 0x81
std::optional<ClanMemberInfo> readClanMemberInfo(const QByteArray& frame);          // 0x82

// The answers to invitations, 0x72 and 0x79.
inline constexpr quint8 kClanDecline = 0x04;
inline constexpr quint8 kClanAccept = 0x06;

void sendClanFindCandidates(PacketBuffer& p, Socket& bnet, quint32 cookie, quint32 tag);  // 0x70
void sendClanInviteFounders(PacketBuffer& p, Socket& bnet, quint32 cookie, const QByteArray& clanName, quint32 tag,
                            const QList<QByteArray>& names);  // 0x71
void sendClanCreationAnswer(PacketBuffer& p, Socket& bnet, quint32 cookie, quint32 tag, const QByteArray& inviter,
                            quint8 answer);                                                        // 0x72
void sendClanInvite(PacketBuffer& p, Socket& bnet, quint32 cookie, const QByteArray& name);        // 0x77
void sendClanRemoveMember(PacketBuffer& p, Socket& bnet, quint32 cookie, const QByteArray& name);  // 0x78
void sendClanInvitationAnswer(PacketBuffer& p, Socket& bnet, quint32 cookie, quint32 tag, const QByteArray& inviter,
                              quint8 answer);                                                                 // 0x79
void sendClanRankChange(PacketBuffer& p, Socket& bnet, quint32 cookie, const QByteArray& name, quint8 rank);  // 0x7A
void sendClanSetMotd(PacketBuffer& p, Socket& bnet, quint32 cookie, const QByteArray& text);                  // 0x7B
void sendClanMotdRequest(PacketBuffer& p, Socket& bnet, quint32 cookie);                                      // 0x7C
void sendClanRosterRequest(PacketBuffer& p, Socket& bnet, quint32 cookie);                                    // 0x7D
void sendClanMemberInfoRequest(PacketBuffer& p, Socket& bnet, quint32 cookie, quint32 tag,
                               const QByteArray& name);  // 0x82

}  // namespace quorvane
