// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/clan_packets.h"
#include "bnet/clan_results.h"
#include "bnet/clan_words.h"
#include "component/friends_and_clan.h"
#include "component/quorvane_private.h"

#include <QDateTime>
#include <QTimeZone>

namespace quorvane {

namespace {

QByteArray packetName(quint8 id) { return "0x" + QByteArray::number(id, 16).toUpper(); }

bool cutShort(QuorvanePrivate& d, quint8 id) {
  return debugNote(d, "Clan packet " + packetName(id) + " cut short: ignored.");
}

bool nobodyAsked(QuorvanePrivate& d, quint8 id, quint32 cookie) {
  return debugNote(d, "Clan packet " + packetName(id) + " under cookie " + QByteArray::number(cookie) +
                          ", which no request waits under: ignored.");
}

ClanRequest requestOf(quint8 id) {
  switch (id) {
    case 0x70: return ClanRequest::FindCandidates;
    case 0x71: return ClanRequest::InviteFounders;
    case 0x77: return ClanRequest::Invite;
    case 0x78: return ClanRequest::Remove;
    default: return ClanRequest::Rank;  // 0x7A
  }
}

bool raiseResult(QuorvanePrivate& d, quint8 id, const ClanRequests::Request& request, quint8 result,
                 const QList<QByteArray>& names) {
  const ClanRequest kind = requestOf(id);
  const ClanResultText text = clanResultText(kind, result);
  return d.relay.raise(&Quorvane::ClanResult, static_cast<qint32>(request.cookie), clanRequestWord(kind),
                       request.subject, qint32{result}, text.word, text.sentence, names);
}

bool onNamesReply(QuorvanePrivate& d, quint8 id, const std::optional<ClanNamesReply>& reply) {
  if (!reply) return cutShort(d, id);
  const std::optional<ClanRequests::Request> request = d.session.clanRequests.take(reply->cookie, id);
  if (!request) return nobodyAsked(d, id, reply->cookie);
  return raiseResult(d, id, *request, reply->result, reply->names);
}

bool onReply(QuorvanePrivate& d, quint8 id, const QByteArray& frame) {
  const std::optional<ClanReply> reply = readClanReply(frame);
  if (!reply) return cutShort(d, id);
  const std::optional<ClanRequests::Request> request = d.session.clanRequests.take(reply->cookie, id);
  if (!request) return nobodyAsked(d, id, reply->cookie);
  return raiseResult(d, id, *request, reply->result, {});
}

bool onInvitation(QuorvanePrivate& d, quint8 id, const std::optional<ClanInvitation>& invitation) {
  if (!invitation) return cutShort(d, id);
  d.session.clanRequests.addInvitation({invitation->cookie, id, invitation->tag, invitation->inviter});
  return d.relay.raise(&Quorvane::ClanInvitation, static_cast<qint32>(invitation->cookie), clanTagText(invitation->tag),
                       invitation->clanName, invitation->inviter, id == 0x72, invitation->invited);
}

bool onInfo(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<ClanInfo> info = readClanInfo(frame);
  if (!info) return cutShort(d, 0x75);
  return d.relay.raise(&Quorvane::ClanInfo, clanTagText(info->tag), qint32{info->rank}, clanRankWord(info->rank));
}

bool onMotd(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<ClanMotd> motd = readClanMotd(frame);
  if (!motd) return cutShort(d, 0x7C);
  if (!d.session.clanRequests.take(motd->cookie, 0x7C)) return nobodyAsked(d, 0x7C, motd->cookie);
  return d.relay.raise(&Quorvane::ClanMOTD, static_cast<qint32>(motd->cookie), motd->text);
}

bool raiseMember(QuorvanePrivate& d,
                 void (Quorvane::*signal)(const QByteArray&, qint32, const QByteArray&, qint32, const QByteArray&,
                                          const QByteArray&),
                 const ClanMemberState& m) {
  return d.relay.raise(signal, m.name, qint32{m.rank}, clanRankWord(m.rank), qint32{m.status}, clanStatusWord(m.status),
                       m.location);
}

bool onRoster(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<ClanRoster> roster = readClanRoster(frame);
  if (!roster) return cutShort(d, 0x7D);
  if (!d.session.clanRequests.take(roster->cookie, 0x7D)) return nobodyAsked(d, 0x7D, roster->cookie);
  if (!d.relay.raise(&Quorvane::ClanMemberList, static_cast<qint32>(roster->cookie),
                     static_cast<qint32>(roster->members.size())))
    return false;
  for (const ClanMemberState& m : roster->members)
    if (!raiseMember(d, &Quorvane::ClanMember, m)) return false;
  return true;
}

bool onRemoved(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<QByteArray> name = readClanMemberRemoved(frame);
  if (!name) return cutShort(d, 0x7E);
  return d.relay.raise(&Quorvane::ClanMemberRemoved, *name);
}

bool onMemberUpdate(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<ClanMemberState> m = readClanMemberUpdate(frame);
  if (!m) return cutShort(d, 0x7F);
  return raiseMember(d, &Quorvane::ClanMemberUpdate, *m);
}

bool onRankChange(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<ClanRankChange> c = readClanRankChange(frame);
  if (!c) return cutShort(d, 0x81);
  return d.relay.raise(&Quorvane::ClanRankChanged, qint32{c->oldRank}, qint32{c->newRank}, clanRankWord(c->newRank),
                       c->by);
}

// FILETIME (100 ns since 1601) as UTC text; empty for zero or a time Qt cannot show.
QByteArray joinedText(quint64 filetime) {
  constexpr qint64 kUnixEpochInFiletimeSeconds = 11644473600;
  if (filetime == 0) return {};
  const qint64 seconds = static_cast<qint64>(filetime / 10000000) - kUnixEpochInFiletimeSeconds;
  const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
  if (!at.isValid()) return {};
  return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
}

bool onMemberInfo(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<ClanMemberInfo> info = readClanMemberInfo(frame);
  if (!info) return cutShort(d, 0x82);
  const std::optional<ClanRequests::Request> request = d.session.clanRequests.take(info->cookie, 0x82);
  if (!request) return nobodyAsked(d, 0x82, info->cookie);
  const ClanResultText text = clanResultText(ClanRequest::MemberInfo, info->result);
  const bool found = info->result == 0;
  return d.relay.raise(&Quorvane::ClanMemberInfo, static_cast<qint32>(info->cookie), request->subject,
                       qint32{info->result}, text.word, text.sentence, info->clanName, qint32{info->rank},
                       found ? clanRankWord(info->rank) : QByteArray(), joinedText(info->joined));
}

}  // namespace

bool handleClanPacket(QuorvanePrivate& d, const QByteArray& frame) {
  const auto id = static_cast<quint8>(frame[1]);
  switch (id) {
    case 0x70: return onNamesReply(d, id, readClanCandidates(frame));
    case 0x71: return onNamesReply(d, id, readClanFoundersReply(frame));
    case 0x72: return onInvitation(d, id, readClanCreationInvitation(frame));
    case 0x75: return onInfo(d, frame);
    case 0x77:
    case 0x78:
    case 0x7A: return onReply(d, id, frame);
    case 0x79: return onInvitation(d, id, readClanInvitation(frame));
    case 0x7C: return onMotd(d, frame);
    case 0x7D: return onRoster(d, frame);
    case 0x7E: return onRemoved(d, frame);
    case 0x7F: return onMemberUpdate(d, frame);
    case 0x81: return onRankChange(d, frame);
    case 0x82: return onMemberInfo(d, frame);
    default: return true;
  }
}

}  // namespace quorvane
