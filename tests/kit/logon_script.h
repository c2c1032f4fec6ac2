// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A whole logon as canned conversation steps: what each server answers and the
// exact bytes the component must send, for one bot's settings. The segments
// compose (authorization + version check + password logon + enter chat), play
// through the fake sockets with kit::play, or load into ScriptedPeers with
// scriptPeers for a logon over real sockets.

#include "kit/conversation.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

class Quorvane;

namespace kit {

class ScriptedPeer;

namespace logon {

// One bot's settings and the values its servers hand out.
struct Account {
  QByteArray product = "RATS";
  QByteArray server = "bnet.example";  // Battle.net: "host" or "host:port"
  QByteArray bnlsServer = "bnls.example";
  QByteArray botId = "bot";
  QByteArray botPassword = "botpass";
  QByteArray username = "alpha";
  QByteArray password = "secret";
  QByteArray newPassword = "fresh";
  QByteArray cdkey = "1234567890123";
  QByteArray lodkey = "ABCDEFGHIJKLMNOP";
  QByteArray homeChannel = "Home";
  QByteArray realm = "Realm";
  QByteArray character = "hero";
  bool useRealm = false;
  bool changePassword = false;

  quint32 serverCode = 0x0A1B2C3D;   // BNLS authorization challenge
  quint32 serverToken = 0x11223344;  // from packet 0x50
  quint32 clientToken = 0x55667788;  // chosen by BNLS with the key hash
  QByteArray archiveTime = QByteArray::fromHex("0011223344556677");
  QByteArray archive = "ver-IX86-1.mpq";
  QByteArray formula = "A=1 B=2 C=3 4 A=A+S B=B-C C=C^A A=A-B";
  QByteArray realmAddress = QByteArray::fromHex("0A000005");  // 10.0.0.5
  quint16 realmPort = 0;                                      // 0: the default 6112
  quint32 bnlsVersionByte = 0xC5;  // the product's version byte today, as BNLS's version check names it
  quint32 versionByte = 0;         // the byte the component sends in 0x50; 0: the product table's
};

// Copies the settings into the component.
void apply(Quorvane& q, const Account& a);

// Values the servers compute, stand-ins of the right size.
QByteArray hashOf(char tag);        // 20 bytes
QByteArray keyBlock(char tag);      // 36 bytes
qint32 checksum(const Account& a);  // the BNLS authorization checksum

// Requests the component sends to BNLS, as whole frames.
QByteArray authorizeRequest(const Account& a);
QByteArray authorizeProof(const Account& a);
QByteArray versionCheckRequest(const Account& a);
QByteArray keyHashRequest(const Account& a);  // 0x01, or 0x0C for "PX2D"
QByteArray hashRequest(const QByteArray& data, quint32 flags = 0);
QByteArray doubleHashRequest(const Account& a, const QByteArray& firstHash);

// Replies of the BNLS server.
QByteArray authorizeReply(const Account& a);
QByteArray versionCheckReply(quint32 cookie = 0x51564331, quint32 versionByte = 0xC5);
QByteArray keyHashReply(const Account& a);  // 0x01, or 0x0C with two blocks for "PX2D"
QByteArray hashReply(const QByteArray& hash);

// Packets of the Battle.net side.
QByteArray logonInformation(const Account& a);                      // the component's 0x50, after the protocol byte
QByteArray authInfo(const Account& a);                              // the server's 0x50
QByteArray versionAndKeyCheck(const Account& a);                    // the component's 0x51
QByteArray statusReply(quint8 id, quint32 status);                  // 0x51, 0x3A, 0x52, 0x54, ...
QByteArray accountLogon(const Account& a, const QByteArray& hash);  // the component's 0x3A
QByteArray realmLogonReply(const Account& a, quint32 status = 0);   // the server's 0x3E
QByteArray enterChatReply(const QByteArray& unique, const QByteArray& statstring, const QByteArray& account);

// Conversation segments.
QList<Step> authorization(const Account& a);  // BNLS connect .. BnetConnecting
QList<Step> versionCheck(const Account& a);   // Battle.net connect .. VersionCheck(0), 0x14, 0x2D
QList<Step> passwordLogon(const Account& a, const QByteArray& password);  // 0x0B twice .. LogonEvent(2)
QList<Step> warcraft3Logon(const Account& a);                             // BNLS 0x02 .. LogonEvent(2)
QList<Step> enterChat(const Account& a);                                  // 0x0A 0x0B 0x0C .. "/join " + home channel
QList<Step> realmLogon(const Account& a);                                 // 0x34 .. the realm character in chat
// Every segment of the account's logon, from BNLS connect to the home channel.
QList<Step> fullLogon(const Account& a);
// The first logon of an account that does not exist yet: the server says so,
// the one creation, then the logon (replaces passwordLogon or warcraft3Logon).
QList<Step> creationLogon(const Account& a);
// The whole logon where the chat server refuses the product table's version
// byte as old, and the second connection, with the byte BNLS named
// (bnlsVersionByte), goes on into the home channel.
QList<Step> fullLogonWithVersionRetry(const Account& a);

// Loads the steps into scripted peers: what the component writes becomes an
// expectation, what a server feeds becomes a send (BNLS replies in pieces of
// `bnlsPieceSize` bytes when it is not 0), a second connect of a socket the
// peer's next client; events and first connects are left out.
void scriptPeers(const QList<Step>& steps, ScriptedPeer& bnls, ScriptedPeer& bnet, ScriptedPeer* realm = nullptr,
                 int bnlsPieceSize = 0);
// The steps up to the one with `note`, and the events it raises right after.
QList<Step> through(const QList<Step>& steps, const QString& note);
// The event lines the steps expect, in order.
QByteArrayList eventsOf(const QList<Step>& steps);

}  // namespace logon
}  // namespace kit
