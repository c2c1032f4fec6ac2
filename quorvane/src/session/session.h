// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

// The component's internal state, shared by its protocol handlers.

#include <quorvane/socket.h>

#include "chat/bnetchat.h"
#include "chat/clan_requests.h"
#include "chat/profile_requests.h"
#include "flow/send_queue.h"
#include "session/events.h"
#include "session/local_hashing_state.h"
#include "session/logon_progress.h"
#include "wire/crc32.h"
#include "wire/packet_buffer.h"
#include "wire/reassembler.h"

#include <QByteArray>
#include <QList>

#include <memory>

namespace quorvane {

// What the host set. Nothing here is validated; the logon reads it when it needs it.
struct Settings {
  QByteArray Server;
  QByteArray Username;
  QByteArray Password;
  QByteArray NewPassword;
  QByteArray Product;
  QByteArray Character;
  QByteArray CDKey;
  QByteArray LODKey;
  QByteArray Realm;
  QByteArray BNLSBotID;
  QByteArray BNLSBotPassword;
  QByteArray HomeChannel;
  QByteArray BNLSServer;
  bool UseRealm = false;
  bool ChangePassword = false;
  bool LocalHashing = false;  // passwords and CD-keys hashed here, never sent to BNLS
  bool SendQueue = false;
  qint32 KeepAlive = 0;              // seconds
  qint32 LogonTimeout = 0;           // seconds a logon may take; 0: no limit
  QByteArray Proxy;                  // socks5://[user:password@]host:port for all three connections; empty: none
  qint32 FriendUpdateInterval = 60;  // seconds between asking for each friend's state; 0: never
};

// Logon bookkeeping. None of it is reset by Connect or Disconnect.
struct LogonState {
  qint32 hashMode = 0;             // 1 logon (account or realm), 2 creation, 3 password change
  bool passwordLogon = false;      // the mode-1 sequence ends in 0x3A (else 0x3E, the realm)
  qint32 hashStep = 0;             // BNLS 0x0B replies of the current sequence
  bool creationAttempted = false;  // at most one account creation per component
  qint32 serverToken = 0;
  qint32 clientToken = 0;
  qint32 exeVersion = 0;
  qint32 exeChecksum = 0;
  QByteArray exeInfo;
  QByteArray keyBlock1;
  QByteArray keyBlock2;
  QByteArray firstHash;
  QByteArray oldPasswordHash;
  // From packet 0x3E, for the realm connection.
  QByteArray realmValue1;  // 16 bytes
  QByteArray realmValue2;  // 48 bytes
  QByteArray realmAccount;
};

struct Session {
  Session(const SocketFactory& factory, Events& events)
      : events(events),
        wsBnet(factory(SocketRole::Bnet)),
        wsBNLS(factory(SocketRole::BNLS)),
        wsRealm(factory(SocketRole::Realm)) {}

  Events& events;
  Settings settings;
  std::unique_ptr<Socket> wsBnet;
  std::unique_ptr<Socket> wsBNLS;
  std::unique_ptr<Socket> wsRealm;
  PacketBuffer buffer;
  Reassembler bnetIn{Reassembler::Bnet};
  Reassembler realmIn{Reassembler::Realm};
  Reassembler bnlsIn{Reassembler::BNLS};
  CRC32 crc;
  // Replaced on every Connect; shared so a parser replaced while it is
  // dispatching stays alive until its dispatch returns.
  std::shared_ptr<bnetchat> chatbot;
  LogonState logon;
  LocalHashingState local;
  LogonProgress progress;
  ProfileRequests profileRequests;  // profile key requests awaiting their 0x26 answers
  SendQueue sendQueue;              // chat lines waiting to leave (the SendQueue property)
  ClanRequests clanRequests;        // clan requests awaiting answers, invitations awaiting the host's
  QList<QByteArray> friends;        // the friends list's accounts, in the server's order
};

}  // namespace quorvane
