// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/friends_and_clans.h"

#include "simulation/channel_life.h"
#include "simulation/frames.h"

#include <algorithm>

namespace simulation {

namespace {

QByteArray byte(quint8 v) { return QByteArray(1, static_cast<char>(v)); }
// Info and error lines go out as chat events with no user name, no flags and no ping.
QByteArray info(const QByteArray& text) { return chatEventFrame(event::Info, 0, 0, {}, text); }
QByteArray error(const QByteArray& text) { return chatEventFrame(event::Error, 0, 0, {}, text); }
bool same(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A tag's text as the DWORD the wire carries: characters from the most significant byte down.
quint32 tagValue(const QByteArray& text) {
  // "AB" gives 0x41420000. tagText drops the zero bytes again and returns "AB", so short tags
  // round-trip.
  quint32 v = 0;
  for (qsizetype i = 0; i < text.size() && i < 4; ++i) v |= quint32{static_cast<quint8>(text[i])} << (24 - 8 * i);
  return v;
}
// Skips every zero byte, not only trailing ones.
QByteArray tagText(quint32 v) {
  QByteArray t;
  for (int shift = 24; shift >= 0; shift -= 8)
    if (const char c = static_cast<char>((v >> shift) & 0xFF)) t.append(c);
  return t;
}

// Ranks compare numerically: a member may act only on ranks below its own.
constexpr quint8 kInitiate = 0, kPeon = 1, kShaman = 3, kChieftain = 4;
constexpr quint8 kAccept = 0x06, kDecline = 0x04;
constexpr qsizetype kClanLimit = 100;
// 2020-01-02 03:04:05 UTC as FILETIME: when every simulated member joined.
constexpr quint64 kJoined = 132224078450000000ULL;

}  // namespace

// m_presence reports where an account is. m_deliver sends bytes to an account, and a false result
// withdraws an invitation. m_neighbours lists the names the 0x70 search looks through.
FriendsAndClans::FriendsAndClans(PresenceOf presence, Deliver deliver, Neighbours neighbours)
    : m_presence(std::move(presence)), m_deliver(std::move(deliver)), m_neighbours(std::move(neighbours)) {}

// Keyed by the account in lower case. The friend's name keeps its case, and duplicates are not
// checked here.
void FriendsAndClans::addFriend(const QByteArray& account, const QByteArray& friendName) {
  m_friends[account.toLower()].append(friendName);
}

void FriendsAndClans::addClan(const QByteArray& tag, const QByteArray& name, const QByteArray& chieftain,
                              const QByteArray& motd) {
  // The chieftain is always the first member. Tags are not checked against existing clans.
  m_clans.append({tag, name, motd, {{chieftain, kChieftain}}});
}

void FriendsAndClans::addMember(const QByteArray& tag, const QByteArray& account, quint8 rank) {
  // Adds the member to every clan whose tag matches. rankOf and clanOf then return the first clan
  // that lists the account.
  for (Clan& clan : m_clans)
    if (same(clan.tag, tag)) clan.members.append({account, rank});
}

std::optional<quint8> FriendsAndClans::rankOf(const QByteArray& account) const {
  for (const Clan& clan : m_clans)
    for (const Member& m : clan.members)
      if (same(m.name, account)) return m.rank;
  return std::nullopt;
}

QByteArray FriendsAndClans::clanOf(const QByteArray& account) const {
  for (const Clan& clan : m_clans)
    for (const Member& m : clan.members)
      if (same(m.name, account)) return clan.tag;
  return {};
}

FriendsAndClans::Clan* FriendsAndClans::clanOfAccount(const QByteArray& account) {
  for (Clan& clan : m_clans)
    if (memberOf(clan, account)) return &clan;
  return nullptr;
}

FriendsAndClans::Member* FriendsAndClans::memberOf(Clan& clan, const QByteArray& account) {
  for (Member& m : clan.members)
    if (same(m.name, account)) return &m;
  return nullptr;
}

void FriendsAndClans::toClan(const Clan& clan, const QByteArray& bytes, const QByteArray& except) {
  for (const Member& m : clan.members)
    if (!same(m.name, except)) m_deliver(m.name, bytes);
}

// Status (mutual), location, product, location name: whom `of` sees.
QByteArray FriendsAndClans::friendState(const QByteArray& friendName, const QByteArray& of) const {
  // An offline friend gives zero status, zero location, four zero product bytes and empty text,
  // whether mutual or not. Mutual means the friend's own list holds `of`. The product is cut or
  // zero-padded to exactly four bytes.
  const Presence p = m_presence(friendName);
  const QByteArrayList theirs = m_friends.value(friendName.toLower());
  const bool mutual = std::any_of(theirs.begin(), theirs.end(), [&](const QByteArray& n) { return same(n, of); });
  if (!p.online) return byte(0) + byte(0) + dword(0) + text("");
  return byte(mutual ? 0x01 : 0x00) + byte(p.location) + p.product.leftJustified(4, '\0', true) + text(p.locationName);
}

QByteArray FriendsAndClans::memberState(const Member& m) const {
  const Presence p = m_presence(m.name);
  // The location name is sent only while the member is online.
  return text(m.name) + byte(m.rank) + byte(p.online ? 1 : 0) + text(p.online ? p.locationName : QByteArray());
}

bool FriendsAndClans::packet(const QByteArray& account, const QByteArray& frame) {
  // frame[1] is the ID that follows the 0xFF marker, as bnetFrame lays it out. Returning false
  // means the packet was not handled here.
  const auto id = static_cast<quint8>(frame[1]);
  if (id == 0x65 || id == 0x66) {
    answerFriends(account, id, frame);
    return true;
  }
  if (id >= 0x70 && id <= 0x82) {
    answerClan(account, id, frame);
    return true;
  }
  return false;
}

void FriendsAndClans::answerFriends(const QByteArray& account, quint8 id, const QByteArray& frame) {
  const QByteArrayList& list = m_friends.value(account.toLower());
  if (id == 0x65) {
    // The count is a single byte. Each entry is a name followed by its state as seen by the
    // requester.
    QByteArray payload = byte(static_cast<quint8>(list.size()));
    for (const QByteArray& f : list) payload += text(f) + friendState(f, account);
    m_deliver(account, bnetFrame(0x65, payload));
    return;
  }
  // The open-source server ignores an entry beyond the list.
  if (frame.size() < 5) return;
  // frame[4] is the first payload byte: the index of the entry being asked about.
  const auto entry = static_cast<quint8>(frame[4]);
  if (entry >= list.size()) return;
  m_deliver(account, bnetFrame(0x66, byte(entry) + friendState(list[entry], account)));
}

// Returns false only when the first word is not exactly "/f" or "/friends"; every other line is
// answered and returns true. Verbs match in any case, names match case-insensitively, and an added
// name keeps the case it was typed in.
bool FriendsAndClans::friendCommand(const QByteArray& account, const QByteArray& line) {
  const QByteArrayList words = line.simplified().split(' ');
  if (words.isEmpty() || (words[0] != "/f" && words[0] != "/friends")) return false;
  QByteArrayList& list = m_friends[account.toLower()];
  const QByteArray verb = words.value(1).toLower();
  const QByteArray name = words.value(2);
  const auto position = [&]() -> qsizetype {
    for (qsizetype i = 0; i < list.size(); ++i)
      if (same(list[i], name)) return i;
    return -1;
  };
  if (verb == "add" || verb == "a") {
    if (name.isEmpty() || same(name, account)) {
      m_deliver(account, error("You can't add yourself to your friends list."));
    } else if (position() >= 0) {
      m_deliver(account, error(name + " is already on your friends list!"));
    } else {
      list.append(name);
      m_deliver(account, info("Added " + name + " to your friends list.") +
                             bnetFrame(0x67, text(name) + friendState(name, account)));
    }
  } else if (verb == "del" || verb == "d" || verb == "remove" || verb == "r") {
    const qsizetype at = position();
    if (at < 0) {
      m_deliver(account, error(name + " was not found on your friends list."));
    } else {
      list.removeAt(at);
      // 0x68 carries the index the entry had before it was removed.
      m_deliver(account, info("Removed " + name + " from your friends list.") + bnetFrame(0x68, byte(quint8(at))));
    }
  } else if (verb == "promote" || verb == "p") {
    const qsizetype at = position();
    // Promoting the first entry or an unknown name sends nothing. Otherwise 0x69 carries the old
    // index and then the new one.
    if (at > 0) {
      list.move(at, at - 1);
      m_deliver(account, info("Promoted " + name + " in your friends list.") +
                             bnetFrame(0x69, byte(quint8(at)) + byte(quint8(at - 1))));
    }
  } else if (verb == "list" || verb == "l") {
    QByteArray lines = info("Your friends list:");
    for (qsizetype i = 0; i < list.size(); ++i) {
      const Presence p = m_presence(list[i]);
      // Numbered from 1 for the user, while the 0x68/0x69 frames use indexes from 0.
      lines += info(QByteArray::number(i + 1) + ": " + list[i] + ", " + (p.online ? "online" : "offline"));
    }
    m_deliver(account, lines);
  } else {
    m_deliver(account, error("The simulated server knows /f add, /f del, /f remove, /f promote and /f list."));
  }
  return true;
}

void FriendsAndClans::answerClan(const QByteArray& account, quint8 id, const QByteArray& frame) {
  // The cookie is the DWORD right after the four-byte header, and the text or tag fields start at
  // offset 8.
  qsizetype at = 8;
  const quint32 cookie = dwordAt(frame, 4);
  Clan* clan = clanOfAccount(account);
  switch (id) {
    case 0x70: {  // find candidates: the tag, then everyone in the channel not in a clan
      const QByteArray tag = tagText(dwordAt(frame, 8));
      quint8 result = 0;
      QByteArrayList names;
      // Checks in order: a tag shorter than two characters gives 0x0A, being in a clan already
      // gives 0x08, and a tag in use gives 0x01. Candidates are listed only when none of these
      // apply.
      if (tag.size() < 2)
        result = 0x0A;
      else if (clan)
        result = 0x08;
      else if (std::any_of(m_clans.begin(), m_clans.end(), [&](const Clan& c) { return same(c.tag, tag); }))
        result = 0x01;
      else
        for (const QByteArray& n : m_neighbours(account))
          if (!same(n, account) && clanOf(n).isEmpty()) names.append(n);
      QByteArray payload = dword(cookie) + byte(result) + byte(quint8(names.size()));
      for (const QByteArray& n : names) payload += text(n);
      m_deliver(account, bnetFrame(0x70, payload));
      break;
    }
    case 0x71: inviteFounders(account, cookie, frame); break;
    case 0x72:
    case 0x79: answered(account, id, frame); break;
    case 0x77: invite(account, cookie, textAt(frame, at)); break;
    case 0x78: removeMember(account, cookie, textAt(frame, at)); break;
    case 0x7A: {
      const QByteArray target = textAt(frame, at);
      // The rank byte follows the target's name. When it is missing it reads as 0, which is below
      // kPeon and so is refused.
      changeRank(account, cookie, target, at < frame.size() ? static_cast<quint8>(frame[at]) : 0);
      break;
    }
    case 0x7B: {  // no answer, as on the open-source server
      Member* self = clan ? memberOf(*clan, account) : nullptr;
      // Only a shaman or the chieftain changes the message of the day; anyone else gets no answer.
      if (self && self->rank >= kShaman) clan->motd = textAt(frame, at);
      break;
    }
    case 0x7C:
      // An account outside any clan gets no answer.
      if (clan) m_deliver(account, bnetFrame(0x7C, dword(cookie) + dword(0) + text(clan->motd)));
      break;
    case 0x7D: {
      if (!clan) break;
      QByteArray payload = dword(cookie) + byte(quint8(clan->members.size()));
      for (const Member& m : clan->members) payload += memberState(m);
      m_deliver(account, bnetFrame(0x7D, payload));
      break;
    }
    // The tag is at 8 and the name at 12. 0x0C is sent when the name is in no clan or in a clan
    // with another tag. Otherwise the join time goes out as its low DWORD and then its high DWORD.
    case 0x82: {
      const QByteArray tag = tagText(dwordAt(frame, 8));
      qsizetype nameAt = 12;
      const QByteArray name = textAt(frame, nameAt);
      Clan* of = clanOfAccount(name);
      if (!of || !same(of->tag, tag)) {
        m_deliver(account, bnetFrame(0x82, dword(cookie) + byte(0x0C)));
        break;
      }
      const Member* m = memberOf(*of, name);
      m_deliver(account, bnetFrame(0x82, dword(cookie) + byte(0) + text(of->name) + byte(m->rank) +
                                             dword(quint32(kJoined & 0xFFFFFFFF)) + dword(quint32(kJoined >> 32))));
      break;
    }
    default: break;
  }
}

// Checks in order: below shaman gives 0x07, a clan at the limit of 100 gives 0x09, and an offline
// target or one already in a clan gives 0x05. The invitation is recorded before the target is
// asked, so a failed delivery can drop it with removeLast.
void FriendsAndClans::invite(const QByteArray& account, quint32 cookie, const QByteArray& target) {
  Clan* clan = clanOfAccount(account);
  const Member* self = clan ? memberOf(*clan, account) : nullptr;
  quint8 result = 0;
  if (!self || self->rank < kShaman)
    result = 0x07;
  else if (clan->members.size() >= kClanLimit)
    result = 0x09;
  else if (!m_presence(target).online || !clanOf(target).isEmpty())
    result = 0x05;
  if (result != 0) {
    m_deliver(account, bnetFrame(0x77, dword(cookie) + byte(result)));
    return;
  }
  const quint32 serverCookie = ++m_lastCookie;
  m_invitations.append({serverCookie, target, account, cookie, clan->tag, false, clan->name});
  if (!m_deliver(target, bnetFrame(0x79, dword(serverCookie) + dword(tagValue(clan->tag)) + text(clan->name) +
                                             text(account)))) {
    m_invitations.removeLast();
    m_deliver(account, bnetFrame(0x77, dword(cookie) + byte(0x05)));
  }
}

// The frame holds the cookie, the clan name, the tag DWORD, a count byte and that many names. If
// any name is offline or already in a clan, or none is given, 0x05 lists the unavailable names and
// no invitation is made.
void FriendsAndClans::inviteFounders(const QByteArray& account, quint32 cookie, const QByteArray& frame) {
  qsizetype at = 8;
  const QByteArray clanName = textAt(frame, at);
  const QByteArray tag = tagText(dwordAt(frame, at));
  at += 4;
  const quint8 count = at < frame.size() ? static_cast<quint8>(frame[at]) : 0;
  ++at;
  QByteArrayList invitees, unavailable;
  for (int i = 0; i < count; ++i) {
    const QByteArray name = textAt(frame, at);
    (m_presence(name).online && clanOf(name).isEmpty() ? invitees : unavailable).append(name);
  }
  if (!unavailable.isEmpty() || invitees.isEmpty()) {
    QByteArray payload = dword(cookie) + byte(0x05);
    for (const QByteArray& n : unavailable) payload += text(n);
    m_deliver(account, bnetFrame(0x71, payload));
    return;
  }
  QByteArray others;
  for (const QByteArray& n : invitees) others += text(n);
  // Every invitee gets the full invitee list, itself included. All invitations share the founder's
  // cookie, which ties the group together.
  for (const QByteArray& n : invitees) {
    const quint32 serverCookie = ++m_lastCookie;
    m_invitations.append({serverCookie, n, account, cookie, tag, true, clanName});
    m_deliver(n, bnetFrame(0x72, dword(serverCookie) + dword(tagValue(tag)) + text(clanName) + text(account) +
                                     byte(quint8(invitees.size())) + others));
  }
}

// The answer byte follows the server cookie at 4, the tag at 8 and the inviter's name. A missing
// answer counts as a decline. Only a pending invitation with the same cookie, the same invitee and
// the same kind (0x72 founding, 0x79 ordinary) is answered; anything else is ignored.
void FriendsAndClans::answered(const QByteArray& account, quint8 id, const QByteArray& frame) {
  const quint32 serverCookie = dwordAt(frame, 4);
  qsizetype at = 12;
  (void)textAt(frame, at);  // the inviter, as the invitation named it
  const quint8 answer = at < frame.size() ? static_cast<quint8>(frame[at]) : kDecline;
  const auto found = std::find_if(m_invitations.begin(), m_invitations.end(), [&](const Invitation& i) {
    return i.serverCookie == serverCookie && same(i.invitee, account) && i.founding == (id == 0x72);
  });
  if (found == m_invitations.end()) return;
  const Invitation inv = *found;
  m_invitations.erase(found);
  if (!inv.founding) {
    Clan* clan = nullptr;
    // The clan is looked up by tag again; if none is found, the invitation counts as declined.
    for (Clan& c : m_clans)
      if (same(c.tag, inv.tag)) clan = &c;
    if (answer != kAccept || !clan) {
      m_deliver(inv.inviter, bnetFrame(0x77, dword(inv.inviterCookie) + byte(kDecline)));
      return;
    }
    // The new member joins as an initiate. The inviter gets 0x77 result 0, the new member gets
    // 0x75, and the others get 0x7F.
    clan->members.append({account, kInitiate});
    m_deliver(inv.inviter, bnetFrame(0x77, dword(inv.inviterCookie) + byte(0x00)));
    m_deliver(account, bnetFrame(0x75, byte(0) + dword(tagValue(clan->tag)) + byte(kInitiate)));
    toClan(*clan, bnetFrame(0x7F, memberState(clan->members.last())), account);
    return;
  }
  const auto sameFounding = [&](const Invitation& i) {
    return i.founding && i.inviterCookie == inv.inviterCookie && same(i.inviter, inv.inviter);
  };
  // One decline cancels every invitation of the founding group that is still pending and reports
  // the decliner's name to the founder.
  if (answer != kAccept) {
    m_invitations.removeIf(sameFounding);
    m_deliver(inv.inviter, bnetFrame(0x71, dword(inv.inviterCookie) + byte(kDecline) + text(account)));
    return;
  }
  m_foundersAccepted[inv.inviter.toLower()].append(account);
  // The clan is created only by the last acceptance, when no invitation of the group is pending.
  // The founder becomes chieftain, and those who accepted become peons in the order they accepted.
  if (std::any_of(m_invitations.begin(), m_invitations.end(), sameFounding)) return;
  Clan clan{inv.tag, inv.clanName, {}, {{inv.inviter, kChieftain}}};
  for (const QByteArray& n : m_foundersAccepted.take(inv.inviter.toLower())) clan.members.append({n, kPeon});
  m_clans.append(clan);
  m_deliver(inv.inviter, bnetFrame(0x71, dword(inv.inviterCookie) + byte(0x00)));
  for (const Member& m : clan.members)
    m_deliver(m.name, bnetFrame(0x75, byte(0) + dword(tagValue(clan.tag)) + byte(m.rank)));
}

void FriendsAndClans::removeMember(const QByteArray& account, quint32 cookie, const QByteArray& target) {
  Clan* clan = clanOfAccount(account);
  const Member* self = clan ? memberOf(*clan, account) : nullptr;
  const Member* other = clan ? memberOf(*clan, target) : nullptr;
  quint8 result = 0;
  // Checks in order: below shaman gives 0x07, a target not in the actor's clan gives 0x01, and a
  // target of equal or higher rank gives 0x08, so a chieftain cannot remove itself.
  if (!self || self->rank < kShaman)
    result = 0x07;
  else if (!other)
    result = 0x01;
  else if (other->rank >= self->rank)
    result = 0x08;
  if (result != 0) {
    m_deliver(account, bnetFrame(0x78, dword(cookie) + byte(result)));
    return;
  }
  // The target is removed before the broadcast, so it does not get the 0x7E announcing its own
  // removal.
  clan->members.removeIf([&](const Member& m) { return same(m.name, target); });
  m_deliver(account, bnetFrame(0x78, dword(cookie) + byte(0)));
  toClan(*clan, bnetFrame(0x7E, text(target)));
}

// A chieftain sets any other member to peon, grunt or shaman; a shaman moves
// members below shaman between peon and grunt; an initiate waits a week.
void FriendsAndClans::changeRank(const QByteArray& account, quint32 cookie, const QByteArray& target, quint8 rank) {
  Clan* clan = clanOfAccount(account);
  const Member* self = clan ? memberOf(*clan, account) : nullptr;
  Member* other = clan ? memberOf(*clan, target) : nullptr;
  quint8 result = 0;
  // The new rank must be at least kPeon and below the actor's own: a shaman may set 1 or 2, a
  // chieftain 1 to 3. An initiate is refused with 0x02 even when the new rank would be valid.
  if (!self || self->rank < kShaman || !other || other == self)
    result = 0x07;
  else if (other->rank >= self->rank || rank >= self->rank || rank < kPeon)
    result = 0x07;
  else if (other->rank == kInitiate)
    result = 0x02;
  if (result != 0) {
    m_deliver(account, bnetFrame(0x7A, dword(cookie) + byte(result)));
    return;
  }
  const quint8 old = other->rank;
  other->rank = rank;
  m_deliver(account, bnetFrame(0x7A, dword(cookie) + byte(0)));
  // The target learns its old rank, its new rank and who changed it; the other members get 0x7F
  // with its new state.
  m_deliver(target, bnetFrame(0x81, byte(old) + byte(rank) + text(account)));
  toClan(*clan, bnetFrame(0x7F, memberState(*other)), target);
}

// Sends the account its own tag and rank, then tells the other members. memberState reads presence
// at the time of the call, so the others see what m_presence reports at that moment.
void FriendsAndClans::loggedOn(const QByteArray& account) {
  Clan* clan = clanOfAccount(account);
  if (!clan) return;
  const Member* self = memberOf(*clan, account);
  m_deliver(account, bnetFrame(0x75, byte(0) + dword(tagValue(clan->tag)) + byte(self->rank)));
  toClan(*clan, bnetFrame(0x7F, memberState(*self)), account);
}

void FriendsAndClans::moved(const QByteArray& account) {
  Clan* clan = clanOfAccount(account);
  if (clan) toClan(*clan, bnetFrame(0x7F, memberState(*memberOf(*clan, account))), account);
}

void FriendsAndClans::loggedOff(const QByteArray& account) {
  // Drops the invitations this account received; invitations it sent stay pending.
  m_invitations.removeIf([&](const Invitation& i) { return same(i.invitee, account); });
  moved(account);
}

}  // namespace simulation
