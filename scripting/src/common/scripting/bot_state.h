// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

#include <vector>

namespace scripting {

// A user in a bot's channel, as scripts see it; texts decoded for display.
struct ChannelUser {
  QString name;
  QString product;  // the product code as the server's statstring gives it, read forwards ("STAR", "WAR3")
  qint32 flags = 0;
  qint32 ping = 0;
  QString description;
};

// What a host knows of one bot from its component's events.
struct BotState {
  QString name;                    // the unique name the server gave at logon; empty before
  QString channel;                 // empty when in none
  std::vector<ChannelUser> users;  // in the order they came

  const ChannelUser* find(const QString& name) const;
  ChannelUser* find(const QString& name);
  // Adds the user, or replaces the one of the same name.
  void put(ChannelUser user);
  void remove(const QString& name);
  void clear();
  bool isOperator() const;

private:
  QHash<QString, size_t> m_index;  // by folded name
};

}  // namespace scripting
