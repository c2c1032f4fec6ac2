// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/friend_packets.h"
#include "bnet/friend_words.h"
#include "component/friends_and_clan.h"
#include "component/quorvane_private.h"

#include <algorithm>
#include <limits>

namespace quorvane {

namespace {

// Cap on the accounts kept in the session's list by onAdded: 256 entries, one for each value a
// byte-sized entry number can take, 0 to 255.
constexpr qsizetype kMaxFriends = 256;

using FriendSignal = void (Quorvane::*)(qint32, const QByteArray&, const QByteArray&, const QByteArray&,
                                        const QByteArray&, const QByteArray&, qint32, qint32);

// Fills the eight arguments shared by the friend signals. Location and status go out twice, once
// as words and once as raw numbers. A false return means the component is gone, so callers stop at
// once.
bool raiseFriend(QuorvanePrivate& d, FriendSignal signal, qint32 entry, const QByteArray& account,
                 const FriendState& s) {
  return d.relay.raise(signal, entry, account, friendLocationWord(s.location), friendStatusWords(s.status), s.product,
                       s.locationName, qint32{s.location}, qint32{s.status});
}

// frame[1] is the packet id, so a cut-short 0x65 frame gives "Friend packet 0x65 cut short:
// ignored." Returns whether the component still exists, as debugNote does.
bool cutShort(QuorvanePrivate& d, const QByteArray& frame) {
  return debugNote(
      d, "Friend packet 0x" + QByteArray::number(static_cast<quint8>(frame[1]), 16).toUpper() + " cut short: ignored.");
}

bool onList(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<QList<FriendState>> list = readFriendsList(frame);
  if (!list) return cutShort(d, frame);
  QList<QByteArray>& friends = d.session.friends;
  // The list is rebuilt in packet order, because later update, remove and move packets address
  // friends by their index in it.
  friends.clear();
  for (const FriendState& s : *list) friends.append(s.account);
  // The count is raised first, then one FriendListed per entry with its index as entry number. Any
  // raise returning false ends the loop, since the component is gone.
  if (!d.relay.raise(&Quorvane::FriendsList, static_cast<qint32>(list->size()))) return false;
  for (qsizetype i = 0; i < list->size(); ++i)
    if (!raiseFriend(d, &Quorvane::FriendListed, static_cast<qint32>(i), (*list)[i].account, (*list)[i])) return false;
  return true;
}

bool onUpdate(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<FriendUpdate> u = readFriendUpdate(frame);
  if (!u) return cutShort(d, frame);
  // value() returns an empty QByteArray for an index past the list, so an update for an unknown
  // entry is still raised, with an empty account.
  const QByteArray account = d.session.friends.value(u->entry);
  return raiseFriend(d, &Quorvane::FriendUpdate, u->entry, account, u->state);
}

bool onAdded(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<FriendState> s = readFriendAdded(frame);
  if (!s) return cutShort(d, frame);
  // Entries are numbered by a byte: a server that adds beyond that cannot make the list grow.
  QList<QByteArray>& friends = d.session.friends;
  // The entry is read before the append, so it is the index the account lands at: with 3 friends
  // the new one is entry 3. With 256 stored, entry 256 is reported but not kept.
  const auto entry = static_cast<qint32>(friends.size());
  if (friends.size() < kMaxFriends) friends.append(s->account);
  return raiseFriend(d, &Quorvane::FriendAdded, entry, s->account, *s);
}

bool onRemoved(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<quint8> entry = readFriendRemoved(frame);
  if (!entry) return cutShort(d, frame);
  QList<QByteArray>& friends = d.session.friends;
  // The account is read before removal, and is empty for an index past the list. The signal is
  // raised either way.
  const QByteArray account = friends.value(*entry);
  if (*entry < friends.size()) friends.removeAt(*entry);
  return d.relay.raise(&Quorvane::FriendRemoved, qint32{*entry}, account);
}

bool onMoved(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<FriendMove> m = readFriendMoved(frame);
  if (!m) return cutShort(d, frame);
  QList<QByteArray>& friends = d.session.friends;
  const QByteArray account = friends.value(m->from);
  // The list moves only when both indices are in range. With 5 friends, 1 to 4 moves; 1 to 5
  // leaves the list as it is, yet FriendMoved is still raised.
  if (m->from < friends.size() && m->to < friends.size()) friends.move(m->from, m->to);
  return d.relay.raise(&Quorvane::FriendMoved, qint32{m->from}, qint32{m->to}, account);
}

}  // namespace

bool debugNote(QuorvanePrivate& d, const QByteArray& note) {
  // No slot on Debugger means nothing is raised, and nothing could have deleted the component, so
  // true.
  if (!d.q.debuggerListened()) return true;
  return d.relay.raise(&Quorvane::Debugger, note);
}

bool handleFriendPacket(QuorvanePrivate& d, const QByteArray& frame) {
  // The caller must pass at least two bytes. Ids outside 0x65 to 0x69 raise nothing and report the
  // component as still existing.
  switch (static_cast<quint8>(frame[1])) {
    case 0x65: return onList(d, frame);
    case 0x66: return onUpdate(d, frame);
    case 0x67: return onAdded(d, frame);
    case 0x68: return onRemoved(d, frame);
    case 0x69: return onMoved(d, frame);
    default: return true;
  }
}

void wireFriendWatch(QuorvanePrivate& d) {
  QuorvanePrivate* p = &d;
  QObject::connect(&d.friendWatch.timer, &QTimer::timeout, &d.q, [p] {
    Session& s = p->session;
    // The timer stops itself on a lost connection; only applyFriendWatch starts it again.
    if (s.wsBnet->state() != SocketState::Connected) {
      p->friendWatch.timer.stop();  // asked again with the next RequestFriendsList
      return;
    }
    // The count is capped at 256 so each index fits the quint8 cast: with 300 friends, entries 0
    // to 255 are asked for.
    const qsizetype count = std::min<qsizetype>(s.friends.size(), std::numeric_limits<quint8>::max() + 1);
    for (qsizetype i = 0; i < count; ++i) sendFriendUpdateRequest(s.buffer, *s.wsBnet, static_cast<quint8>(i));
  });
}

void applyFriendWatch(QuorvanePrivate& d) {
  QTimer& timer = d.friendWatch.timer;
  const qint32 seconds = d.session.settings.FriendUpdateInterval;
  // The watch runs only after the host asked for the list and while the interval is positive; 0 or
  // a negative value stops it.
  if (!d.friendWatch.asked || seconds <= 0) {
    timer.stop();
    return;
  }
  // Seconds become milliseconds in 64 bits, then are clamped to int: 3,000,000 s gives
  // 3,000,000,000 ms, clamped to 2,147,483,647.
  const int interval = static_cast<int>(std::min<qint64>(qint64{seconds} * 1000, std::numeric_limits<int>::max()));
  // The timer restarts only when idle or when the interval changed, so reapplying an unchanged
  // setting does not push back the next tick.
  if (!timer.isActive() || timer.interval() != interval) timer.start(interval);
}

}  // namespace quorvane
