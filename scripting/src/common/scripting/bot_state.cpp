// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/bot_state.h"

#include "scripting/bot_event.h"

#include <algorithm>

namespace scripting {

namespace {

// The chat service compares names without regard to ASCII letter case, and nothing else.
QString folded(const QString& name) {
  QString key = name;
  for (QChar& c : key) {
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  }
  return key;
}

}  // namespace

const ChannelUser* BotState::find(const QString& user) const {
  const auto it = m_index.constFind(folded(user));
  return it == m_index.constEnd() ? nullptr : &users[*it];
}

ChannelUser* BotState::find(const QString& user) { return const_cast<ChannelUser*>(std::as_const(*this).find(user)); }

void BotState::put(ChannelUser user) {
  const QString key = folded(user.name);
  const auto it = m_index.constFind(key);
  if (it != m_index.constEnd()) {
    users[*it] = std::move(user);
    return;
  }
  m_index.insert(key, users.size());
  users.push_back(std::move(user));
}

void BotState::remove(const QString& user) {
  const auto it = m_index.constFind(folded(user));
  if (it == m_index.constEnd()) return;
  users.erase(users.begin() + qsizetype(*it));
  m_index.clear();
  for (size_t i = 0; i < users.size(); ++i) m_index.insert(folded(users[i].name), i);
}

void BotState::clear() {
  users.clear();
  m_index.clear();
}

bool BotState::isOperator() const {
  const ChannelUser* self = name.isEmpty() ? nullptr : find(name);
  return self && (self->flags & 0x02) != 0;
}

const ClanMember* BotState::findMember(const QString& member) const {
  const QString key = folded(member);
  for (const ClanMember& m : clanMembers) {
    if (folded(m.name) == key) return &m;
  }
  return nullptr;
}

void BotState::putMember(ClanMember member) {
  if (const ClanMember* known = findMember(member.name)) {
    clanMembers[size_t(known - clanMembers.data())] = std::move(member);
  } else {
    clanMembers.push_back(std::move(member));
  }
}

void BotState::removeMember(const QString& member) {
  if (const ClanMember* known = findMember(member))
    clanMembers.erase(clanMembers.begin() + (known - clanMembers.data()));
}

void BotState::clearFriendsAndClan() {
  friends.clear();
  clanTag.clear();
  clanRank = 0;
  clanRankWord.clear();
  clanMotd.clear();
  clanMembers.clear();
}

namespace {

// The friend's index: at `entry` when the account is there, else where it is; -1 when nowhere.
qsizetype friendAt(const BotState& state, qint32 entry, const QString& account) {
  const auto n = qsizetype(state.friends.size());
  const QString key = folded(account);
  if (entry >= 0 && entry < n && folded(state.friends[size_t(entry)].account) == key) return entry;
  for (qsizetype i = 0; i < n; ++i) {
    if (folded(state.friends[size_t(i)].account) == key) return i;
  }
  return -1;
}

void applyFriend(BotState& state, const BotEvent& event) {
  if (!event.friendEntry || event.numbers.isEmpty()) return;
  const Friend& f = *event.friendEntry;
  const QString kind = event.args.value(0);
  const qint32 entry = event.numbers[0];
  auto& friends = state.friends;
  const auto n = qsizetype(friends.size());
  if (kind == u"listed" || kind == u"added") {
    if (entry >= 0 && entry < n) {
      friends[size_t(entry)] = f;
    } else {
      friends.push_back(f);
    }
  } else if (kind == u"update") {
    if (!f.account.isEmpty() && entry >= 0 && entry < n) friends[size_t(entry)] = f;
  } else if (kind == u"removed") {
    const qsizetype at = friendAt(state, entry, f.account);
    if (at >= 0) friends.erase(friends.begin() + at);
  } else if (kind == u"moved") {
    const qsizetype at = friendAt(state, event.numbers.value(1, -1), f.account);
    if (at < 0) return;
    Friend moved = std::move(friends[size_t(at)]);
    friends.erase(friends.begin() + at);
    const qsizetype to = std::clamp<qsizetype>(entry, 0, qsizetype(friends.size()));
    friends.insert(friends.begin() + to, std::move(moved));
  }
}

void applyMember(BotState& state, const BotEvent& event) {
  if (!event.member) return;
  const ClanMember& m = *event.member;
  const QString kind = event.args.value(0);
  if (kind == u"removed") {
    state.removeMember(m.name);
    return;
  }
  if (kind == u"rank") {
    state.clanRank = m.rank;
    state.clanRankWord = m.rankWord;
    if (!state.findMember(m.name)) return;
  }
  state.putMember(m);
}

}  // namespace

void applyEvent(BotState& state, const BotEvent& event) {
  const QString& name = event.name;
  if (name == u"friend") {
    applyFriend(state, event);
  } else if (name == kFriendsListEvent) {
    state.friends.clear();
  } else if (name == u"clanMember") {
    applyMember(state, event);
  } else if (name == kClanMemberListEvent) {
    state.clanMembers.clear();
  } else if (name == kClanInfoEvent) {
    state.clanTag = event.args.value(0);
    state.clanRankWord = event.args.value(1);
    state.clanRank = event.numbers.value(0);
  } else if (name == u"clanMotd") {
    state.clanMotd = event.args.value(0);
  } else if (name == u"loggedOn") {
    state.name = event.args.value(0);
  } else if (name == u"channel") {
    state.channel = event.args.value(0);
    state.clear();
  } else if (name == u"disconnected") {
    state.channel.clear();
    state.clear();
    state.clearFriendsAndClan();
  } else if (!event.user) {
    return;
  } else if (name == u"user" || name == u"join") {
    state.put(*event.user);
  } else if (name == u"leave") {
    state.remove(event.user->name);
  } else if (name == u"flags" && state.find(event.user->name)) {
    state.put(*event.user);
  }
}

}  // namespace scripting
