// SPDX-License-Identifier: LGPL-3.0-or-later
// The host's calls for friends and clans.

#include <quorvane/quorvane.h>

#include "bnet/chat_packets.h"
#include "bnet/clan_packets.h"
#include "bnet/clan_words.h"
#include "bnet/friend_packets.h"
#include "component/friends_and_clan.h"
#include "component/quorvane_private.h"

using namespace quorvane;

namespace {

// A name that can stand as one word of a command or packet: no blank, no control byte.
bool sendableName(const QByteArray& name) {
  // An empty name is refused. Every byte at or below the blank, and DEL, is refused; bytes from
  // 0x80 up pass, as the quint8 cast makes them larger than 32.
  if (name.isEmpty()) return false;
  for (char c : name)
    if (static_cast<quint8>(c) <= ' ' || c == '\x7F') return false;
  return true;
}

// Text for a packet string: no zero byte (it would end the string early) and no line breaks.
bool sendableText(const QByteArray& text) {
  // An empty text passes here; callers that need content, such as InviteClanFounders, check for it
  // themselves.
  return !text.contains('\0') && !text.contains('\r') && !text.contains('\n');
}

// Only the Battle.net socket counts; the BNLS and realm sockets play no part.
bool connected(const Session& s) { return s.wsBnet->state() == SocketState::Connected; }

}  // namespace

qint32 Quorvane::FriendUpdateInterval() const { return d->session.settings.FriendUpdateInterval; }
void Quorvane::setFriendUpdateInterval(qint32 value) {
  d->session.settings.FriendUpdateInterval = value;
  // The new interval takes effect at once: a running watch restarts with it, and a value of 0 or
  // less stops it.
  applyFriendWatch(*d);
}

void Quorvane::RequestFriendsList() {
  Session& s = d->session;
  // Offline, nothing is sent and asked stays unset, so the watch does not start.
  if (!connected(s)) return;
  sendFriendsListRequest(s.buffer, *s.wsBnet);
  // asked is set after sending; applyFriendWatch then starts the timer if the interval is
  // positive.
  d->friendWatch.asked = true;
  applyFriendWatch(*d);
}

bool Quorvane::AddFriend(const QByteArray& Account) {
  if (!sendableName(Account) || !connected(d->session)) return false;
  // Goes through Send, so with SendQueue on the command waits in the queue. True means it was
  // handed over, not that the server agreed.
  Send("/f add " + Account);
  return true;
}

bool Quorvane::RemoveFriend(const QByteArray& Account) {
  if (!sendableName(Account) || !connected(d->session)) return false;
  Send("/f remove " + Account);
  return true;
}

bool Quorvane::PromoteFriend(const QByteArray& Account) {
  if (!sendableName(Account) || !connected(d->session)) return false;
  Send("/f promote " + Account);
  return true;
}

namespace {

// Sends a request under a new cookie that then waits for its answer; 0 when nothing could be sent.
template <typename SendFn>
qint32 request(Session& s, quint8 packet, const QByteArray& subject, SendFn send) {
  // Offline, no cookie is taken and 0 tells the host nothing went out.
  if (!connected(s)) return 0;
  const quint32 cookie = s.clanRequests.newCookie();
  // The cookie is recorded before sending, with the packet id and subject, so the answer finds it
  // whatever comes first.
  s.clanRequests.add({cookie, packet, subject});
  send(cookie);
  return static_cast<qint32>(cookie);
}

}  // namespace

qint32 Quorvane::RequestClanMembers() {
  Session& s = d->session;
  return request(s, 0x7D, {}, [&](quint32 cookie) { sendClanRosterRequest(s.buffer, *s.wsBnet, cookie); });
}

qint32 Quorvane::RequestClanMOTD() {
  Session& s = d->session;
  return request(s, 0x7C, {}, [&](quint32 cookie) { sendClanMotdRequest(s.buffer, *s.wsBnet, cookie); });
}

bool Quorvane::SetClanMOTD(const QByteArray& Message) {
  Session& s = d->session;
  if (!sendableText(Message) || !connected(s)) return false;
  // A cookie is drawn but never added to clanRequests, so no answer is awaited and the host gets a
  // bool rather than a cookie.
  sendClanSetMotd(s.buffer, *s.wsBnet, s.clanRequests.newCookie(), Message);
  return true;
}

qint32 Quorvane::InviteToClan(const QByteArray& Username) {
  Session& s = d->session;
  // The name is checked here; the connection is checked inside request.
  if (!sendableName(Username)) return 0;
  return request(s, 0x77, Username, [&](quint32 cookie) { sendClanInvite(s.buffer, *s.wsBnet, cookie, Username); });
}

qint32 Quorvane::RemoveClanMember(const QByteArray& Username) {
  Session& s = d->session;
  if (!sendableName(Username)) return 0;
  return request(s, 0x78, Username,
                 [&](quint32 cookie) { sendClanRemoveMember(s.buffer, *s.wsBnet, cookie, Username); });
}

qint32 Quorvane::SetClanRank(const QByteArray& Username, qint32 Rank) {
  Session& s = d->session;
  // Ranks 0 to 4 are accepted; -1 or 5 return 0 with nothing sent.
  if (!sendableName(Username) || Rank < 0 || Rank > 4) return 0;
  return request(s, 0x7A, Username, [&](quint32 cookie) {
    sendClanRankChange(s.buffer, *s.wsBnet, cookie, Username, static_cast<quint8>(Rank));
  });
}

qint32 Quorvane::RequestClanMemberInfo(const QByteArray& Tag, const QByteArray& Username) {
  Session& s = d->session;
  const std::optional<quint32> tag = clanTagValue(Tag);
  // A tag clanTagValue cannot turn into a number refuses the request before the name is looked at.
  if (!tag || !sendableName(Username)) return 0;
  return request(s, 0x82, Username,
                 [&](quint32 cookie) { sendClanMemberInfoRequest(s.buffer, *s.wsBnet, cookie, *tag, Username); });
}

qint32 Quorvane::FindClanCandidates(const QByteArray& Tag) {
  Session& s = d->session;
  const std::optional<quint32> tag = clanTagValue(Tag);
  if (!tag) return 0;
  return request(s, 0x70, Tag, [&](quint32 cookie) { sendClanFindCandidates(s.buffer, *s.wsBnet, cookie, *tag); });
}

qint32 Quorvane::InviteClanFounders(const QByteArray& ClanName, const QByteArray& Tag,
                                    const QList<QByteArray>& Usernames) {
  Session& s = d->session;
  const std::optional<quint32> tag = clanTagValue(Tag);
  // A clan name with content, a usable tag and 1 to 255 usernames are required. A single
  // unsendable name below refuses the whole request.
  if (!tag || ClanName.isEmpty() || !sendableText(ClanName) || Usernames.isEmpty() || Usernames.size() > 255) return 0;
  for (const QByteArray& name : Usernames)
    if (!sendableName(name)) return 0;
  return request(s, 0x71, ClanName, [&](quint32 cookie) {
    sendClanInviteFounders(s.buffer, *s.wsBnet, cookie, ClanName, *tag, Usernames);
  });
}

bool Quorvane::AnswerClanInvitation(qint32 Invitation, bool Accept) {
  Session& s = d->session;
  // The connection is checked before the invitation is looked up, so offline the stored invitation
  // is left as it was.
  if (!connected(s)) return false;
  const std::optional<ClanRequests::Invitation> i = s.clanRequests.takeInvitation(static_cast<quint32>(Invitation));
  // An Invitation number clanRequests does not hold returns false with nothing sent.
  if (!i) return false;
  const quint8 answer = Accept ? kClanAccept : kClanDecline;
  // Invitations stored under packet 0x72 get the creation answer; all others get the plain
  // invitation answer. Both reuse the stored cookie, tag and inviter.
  if (i->packet == 0x72) {
    sendClanCreationAnswer(s.buffer, *s.wsBnet, i->cookie, i->tag, i->inviter, answer);
  } else {
    sendClanInvitationAnswer(s.buffer, *s.wsBnet, i->cookie, i->tag, i->inviter, answer);
  }
  return true;
}
