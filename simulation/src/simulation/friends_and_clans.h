// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

namespace simulation {

// Friends lists and clans kept by the simulated chat server, answered as the
// open-source server answers them: the friends list (0x65), a friend's state
// only when asked (0x66), "/f add", "/f del" or "/f remove", "/f promote" and
// "/f list" (0x67, 0x68, 0x69, info lines); and clans: the clan at logon
// (0x75), roster (0x7D), message of the day (0x7B, 0x7C), invitations (0x77,
// 0x79), removals (0x78, 0x7E), rank changes (0x7A, 0x81), member information
// (0x82), founding (0x70, 0x71, 0x72), and members' status changes (0x7F) as
// they log on, move and log off. Unlike the open-source server, which sends
// clan packets to Warcraft III clients only, this one sends them to every
// product, so a Starcraft bot can be shown its clan.
class FriendsAndClans {
public:
  // Where an account is now: offline, or online in a channel or game.
  struct Presence {
    bool online = false;
    quint8 location = 0;  // 0 offline, 1 not in chat, 2 in chat, 3 public game, 5 private game
    QByteArray locationName;
    QByteArray product;  // wire order ("RATS"); empty offline
  };
  using PresenceOf = std::function<Presence(const QByteArray& account)>;
  // Sends bytes to the bot logged on under an account; false when none is.
  using Deliver = std::function<bool(const QByteArray& account, const QByteArray& bytes)>;
  // Accounts in the same channel as the account (bots and visitors), for founding candidates.
  using Neighbours = std::function<QByteArrayList(const QByteArray& account)>;

  FriendsAndClans(PresenceOf presence, Deliver deliver, Neighbours neighbours);

  // Set-up by a test or the demo. Ranks: 0 initiate ... 4 chieftain.
  void addFriend(const QByteArray& account, const QByteArray& friendName);
  void addClan(const QByteArray& tag, const QByteArray& name, const QByteArray& chieftain, const QByteArray& motd = {});
  void addMember(const QByteArray& tag, const QByteArray& account, quint8 rank);
  std::optional<quint8> rankOf(const QByteArray& account) const;
  QByteArray clanOf(const QByteArray& account) const;  // its tag, empty for none

  // A packet from a bot (0x65, 0x66, 0x70 to 0x82); false when it is none of those.
  bool packet(const QByteArray& account, const QByteArray& frame);
  // A "/f" or "/friends" chat line; false when the line is no such command.
  bool friendCommand(const QByteArray& account, const QByteArray& line);
  // The account logged on (after its 0x0A), moved (entered a channel or game) or logged off.
  void loggedOn(const QByteArray& account);
  void moved(const QByteArray& account);
  void loggedOff(const QByteArray& account);

private:
  struct Member {
    QByteArray name;
    quint8 rank = 0;
  };
  struct Clan {
    QByteArray tag;  // as text
    QByteArray name;
    QByteArray motd;
    QList<Member> members;
  };
  struct Invitation {
    quint32 serverCookie = 0;
    QByteArray invitee;
    QByteArray inviter;
    quint32 inviterCookie = 0;
    QByteArray tag;
    bool founding = false;
    QByteArray clanName;
  };

  void answerFriends(const QByteArray& account, quint8 id, const QByteArray& frame);
  void answerClan(const QByteArray& account, quint8 id, const QByteArray& frame);
  QByteArray friendState(const QByteArray& friendName, const QByteArray& of) const;
  Clan* clanOfAccount(const QByteArray& account);
  Member* memberOf(Clan& clan, const QByteArray& account);
  void toClan(const Clan& clan, const QByteArray& bytes, const QByteArray& except = {});
  QByteArray memberState(const Member& m) const;
  void invite(const QByteArray& account, quint32 cookie, const QByteArray& target);
  void inviteFounders(const QByteArray& account, quint32 cookie, const QByteArray& frame);
  void answered(const QByteArray& account, quint8 id, const QByteArray& frame);
  void removeMember(const QByteArray& account, quint32 cookie, const QByteArray& target);
  void changeRank(const QByteArray& account, quint32 cookie, const QByteArray& target, quint8 rank);

  PresenceOf m_presence;
  Deliver m_deliver;
  Neighbours m_neighbours;
  QHash<QByteArray, QByteArrayList> m_friends;  // account (lower case) -> friends in order
  QList<Clan> m_clans;
  QList<Invitation> m_invitations;
  QHash<QByteArray, QByteArrayList> m_foundersAccepted;  // founder (lower case) -> who accepted so far
  quint32 m_lastCookie = 0;
};

}  // namespace simulation
