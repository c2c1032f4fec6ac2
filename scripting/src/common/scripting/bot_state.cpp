// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/bot_state.h"

#include "scripting/bot_event.h"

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

void applyEvent(BotState& state, const BotEvent& event) {
  const QString& name = event.name;
  if (name == u"loggedOn") {
    state.name = event.args.value(0);
  } else if (name == u"channel") {
    state.channel = event.args.value(0);
    state.clear();
  } else if (name == u"disconnected") {
    state.channel.clear();
    state.clear();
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
