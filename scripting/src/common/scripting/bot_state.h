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

// A friend of the bot's account, as the server last told; texts as the
// component words them ("in chat", "mutual, away").
struct Friend {
  QString account;
  QString location;      // "offline", "not in chat", "in chat", "in a public game", ...
  QString status;        // the status bits' words joined by ", "; empty for none
  QString product;       // "WAR3"; empty when offline
  QString locationName;  // the channel or game
  qint32 locationId = 0;
  qint32 statusBits = 0;
};

// A member of the bot's clan.
struct ClanMember {
  QString name;
  qint32 rank = 0;  // 0 initiate, 1 peon, 2 grunt, 3 shaman, 4 chieftain
  QString rankWord;
  qint32 status = 0;  // 0 offline, 1 online
  QString statusWord;
  QString location;  // the channel or game; may be empty
};

// What a host knows of one bot from its component's events.
struct BotState {
  QString name;                    // the unique name the server gave at logon; empty before
  QString channel;                 // empty when in none
  std::vector<ChannelUser> users;  // in the order they came
  std::vector<Friend> friends;     // in the list's order: a friend's entry is its index
  QString clanTag;                 // empty when in no clan (or not told yet)
  qint32 clanRank = 0;
  QString clanRankWord;
  QString clanMotd;
  std::vector<ClanMember> clanMembers;  // in the order the server listed them

  const ChannelUser* find(const QString& name) const;
  ChannelUser* find(const QString& name);
  // Adds the user, or replaces the one of the same name.
  void put(ChannelUser user);
  void remove(const QString& name);
  void clear();
  bool isOperator() const;

  // Clan members by name (compared as the server compares names).
  const ClanMember* findMember(const QString& name) const;
  void putMember(ClanMember member);
  void removeMember(const QString& name);
  // Forgets the friends and the clan: a new logon tells them again.
  void clearFriendsAndClan();

private:
  QHash<QString, size_t> m_index;  // by folded name
};

}  // namespace scripting
