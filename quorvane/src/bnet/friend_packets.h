// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace quorvane {

class PacketBuffer;
class Socket;

// One entry of the account's friends list as the server describes it.
struct FriendState {
  QByteArray account;
  quint8 status = 0;        // bits: 0x01 mutual, 0x02 do not disturb, 0x04 away
  quint8 location = 0;      // 0 offline ... 5 in a private game (see friend_words.h)
  QByteArray product;       // the product's code as shown ("WAR3"); empty when offline
  QByteArray locationName;  // the channel or game; empty where none applies
};

struct FriendUpdate {
  quint8 entry = 0;
  FriendState state;  // account left empty: the packet does not name it
};

struct FriendMove {
  quint8 from = 0;
  quint8 to = 0;
};

// Each reader returns nothing for a frame cut short anywhere.
std::optional<QList<FriendState>> readFriendsList(const QByteArray& frame);  // 0x65
std::optional<FriendUpdate> readFriendUpdate(const QByteArray& frame);       // 0x66
std::optional<FriendState> readFriendAdded(const QByteArray& frame);         // 0x67
std::optional<quint8> readFriendRemoved(const QByteArray& frame);            // 0x68
std::optional<FriendMove> readFriendMoved(const QByteArray& frame);          // 0x69

void sendFriendsListRequest(PacketBuffer& p, Socket& bnet);                 // 0x65
void sendFriendUpdateRequest(PacketBuffer& p, Socket& bnet, quint8 entry);  // 0x66

// A product DWORD as the wire carries it (bytes "3RAW") shown as its code ("WAR3"); zero: empty.
QByteArray productShown(const QByteArray& wireBytes);

}  // namespace quorvane
