// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/logon_script.h"

#include "kit/scripted_peer.h"

#include <quorvane/quorvane.h>

namespace kit::logon {

namespace {

const QByteArray kLordOfDestruction = "PX2D";
const QByteArray kWarcraft3 = "3RAW";
const QByteArray kRealmPassword = "mirelstu";
const QByteArray kExeInfo = "game.exe 01/02/03 04:05:06 1048576";
constexpr quint32 kExeVersion = 0x01100100;
constexpr quint32 kExeChecksum = 0x0BADC0DE;
constexpr quint32 kRealmCookie = 0x01020304;

bool twoKeys(const Account& a) { return a.product == kLordOfDestruction; }
bool logsOnToRealm(const Account& a) { return a.useRealm && (a.product == kLordOfDestruction || a.product == "VD2D"); }

quint32 bnlsProductNumber(const QByteArray& product) {
  if (product == "RATS") return 1;
  if (product == "PXES") return 2;
  if (product == "NB2W") return 3;
  if (product == "VD2D") return 4;
  if (product == "PX2D") return 5;
  if (product == "3RAW") return 7;
  return 0;
}

quint32 versionByte(const QByteArray& product) {
  if (product == "RATS" || product == "PXES") return 0xC5;
  if (product == "NB2W") return 0x4F;
  if (product == "VD2D" || product == "PX2D") return 0x09;
  if (product == "3RAW") return 0x03;
  return 0;
}

// The first 16 and the 48 bytes of the 0x3E reply that go on to the realm.
QByteArray realmValue1() { return dw(kRealmCookie) + dw(0) + QByteArray(8, 'c'); }
QByteArray realmValue2() { return QByteArray(48, 'v'); }

// The standard CRC-32, bit by bit: an oracle of its own for the component's table-driven one.
qint32 crc32(const QByteArray& data) {
  quint32 crc = 0xFFFFFFFFu;
  for (char c : data) {
    crc ^= static_cast<quint8>(c);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return static_cast<qint32>(~crc);
}

}  // namespace

void apply(Quorvane& q, const Account& a) {
  q.setProduct(a.product);
  q.setServer(a.server);
  q.setBNLSServer(a.bnlsServer);
  q.setBNLSBotID(a.botId);
  q.setBNLSBotPassword(a.botPassword);
  q.setUsername(a.username);
  q.setPassword(a.password);
  q.setNewPassword(a.newPassword);
  q.setCDKey(a.cdkey);
  q.setLODKey(a.lodkey);
  q.setHomeChannel(a.homeChannel);
  q.setRealm(a.realm);
  q.setCharacter(a.character);
  q.setUseRealm(a.useRealm);
  q.setChangePassword(a.changePassword);
}

QByteArray hashOf(char tag) { return QByteArray(20, tag); }
QByteArray keyBlock(char tag) { return QByteArray(36, tag); }

qint32 checksum(const Account& a) {
  return crc32(a.botPassword + QByteArray::number(a.serverCode, 16).toUpper().rightJustified(8, '0'));
}

QByteArray authorizeRequest(const Account& a) { return bnlsFrame(0x0E, nt(a.botId)); }
QByteArray authorizeProof(const Account& a) { return bnlsFrame(0x0F, dw(static_cast<quint32>(checksum(a)))); }

QByteArray versionCheckRequest(const Account& a) {
  return bnlsFrame(
      0x1A, dw(bnlsProductNumber(a.product)) + dw(0) + dw(0x51564331) + a.archiveTime + nt(a.archive) + nt(a.formula));
}

QByteArray keyHashRequest(const Account& a) {
  if (!twoKeys(a)) return bnlsFrame(0x01, dw(a.serverToken) + nt(a.cdkey));
  return bnlsFrame(0x0C, dw(0) + hex("02") + dw(1) + dw(a.serverToken) + nt(a.cdkey) + nt(a.lodkey));
}

QByteArray hashRequest(const QByteArray& data, quint32 flags) {
  return bnlsFrame(0x0B, dw(static_cast<quint32>(data.size())) + dw(flags) + data);
}

QByteArray doubleHashRequest(const Account& a, const QByteArray& firstHash) {
  return hashRequest(dw(a.clientToken) + dw(a.serverToken) + firstHash, 1);
}

QByteArray authorizeReply(const Account& a) { return bnlsFrame(0x0E, dw(a.serverCode)); }

QByteArray versionCheckReply(quint32 cookie, quint32 versionByte) {
  return bnlsFrame(0x1A, dw(1) + dw(kExeVersion) + dw(kExeChecksum) + nt(kExeInfo) + dw(cookie) + dw(versionByte));
}

QByteArray keyHashReply(const Account& a) {
  if (!twoKeys(a)) return bnlsFrame(0x01, dw(1) + dw(a.clientToken) + keyBlock('k'));
  return bnlsFrame(
      0x0C, dw(0) + hex("02 02") + dw(3) + dw(a.clientToken) + keyBlock('k') + dw(a.clientToken) + keyBlock('l'));
}

QByteArray hashReply(const QByteArray& hash) { return bnlsFrame(0x0B, hash); }

QByteArray logonInformation(const Account& a) {
  const quint32 byte = a.versionByte ? a.versionByte : versionByte(a.product);
  return bnetFrame(0x50, dw(0) + "68XI" + a.product + dw(byte) + dw(0) + dw(0) + dw(0x480) + dw(0x1033) + dw(0x1033) +
                             nt("USA") + nt("United States"));
}

QByteArray authInfo(const Account& a) {
  QByteArray payload = dw(0) + dw(a.serverToken) + dw(0xDEADBEEF) + a.archiveTime + nt(a.archive) + nt(a.formula);
  if (a.product == kWarcraft3) payload += QByteArray(128, '\xAB');  // the server's signature
  return bnetFrame(0x50, payload);
}

QByteArray versionAndKeyCheck(const Account& a) {
  QByteArray payload =
      dw(a.clientToken) + dw(kExeVersion) + dw(kExeChecksum) + dw(twoKeys(a) ? 2 : 1) + dw(0) + keyBlock('k');
  if (twoKeys(a)) payload += keyBlock('l');
  return bnetFrame(0x51, payload + nt(kExeInfo) + nt("Bot based on Tobrin's OCX"));
}

QByteArray statusReply(quint8 id, quint32 status) { return bnetFrame(id, dw(status)); }

QByteArray accountLogon(const Account& a, const QByteArray& hash) {
  return bnetFrame(0x3A, dw(a.clientToken) + dw(a.serverToken) + hash + nt(a.username));
}

QByteArray realmLogonReply(const Account& a, quint32 status) {
  if (status != 0) return bnetFrame(0x3E, dw(kRealmCookie) + dw(status));
  const QByteArray port = QByteArray(1, char(a.realmPort >> 8)) + char(a.realmPort & 0xFF) + QByteArray(2, '\0');
  return bnetFrame(0x3E, realmValue1() + a.realmAddress + port + realmValue2() + nt(a.username) + w(0));
}

QByteArray enterChatReply(const QByteArray& unique, const QByteArray& statstring, const QByteArray& account) {
  return bnetFrame(0x0A, nt(unique) + nt(statstring) + nt(account));
}

QList<Step> authorization(const Account& a) {
  QList<Step> steps{
      connected(Sock::BNLS),
      writes(Sock::BNLS, authorizeRequest(a), "BNLS 0x0E"),
      event("BNLSConnected"),
      feed(Sock::BNLS, authorizeReply(a)),
      writes(Sock::BNLS, authorizeProof(a), "BNLS 0x0F"),
      feed(Sock::BNLS, bnlsFrame(0x0F, dw(0))),
  };
  if (a.product == kWarcraft3) steps += writes(Sock::BNLS, bnlsFrame(0x0D, dw(2)), "NLS revision");
  steps += {event("BNLSAuthEvent\tTrue"), closed(Sock::Bnet, "before connecting"), event("BnetConnecting")};
  if (a.product == kWarcraft3) steps += feed(Sock::BNLS, bnlsFrame(0x0D, dw(1)));
  return steps;
}

QList<Step> versionCheck(const Account& a) {
  QList<Step> steps{
      connected(Sock::Bnet),
      writes(Sock::Bnet, hex("01") + logonInformation(a), "protocol byte and 0x50"),
      event("BnetConnected"),
      feed(Sock::Bnet, authInfo(a)),
      writes(Sock::BNLS, versionCheckRequest(a), "BNLS 0x1A"),
      feed(Sock::BNLS, versionCheckReply(0x51564331, a.bnlsVersionByte)),
      writes(Sock::BNLS, keyHashRequest(a), "CD-key request"),
      feed(Sock::BNLS, keyHashReply(a)),
      writes(Sock::Bnet, versionAndKeyCheck(a), "0x51"),
      feed(Sock::Bnet, statusReply(0x51, 0)),
      event("VersionCheck\t0"),
  };
  if (a.product != kWarcraft3)
    steps += {writes(Sock::Bnet, bnetFrame(0x14, "bnet"), "0x14"), writes(Sock::Bnet, bnetFrame(0x2D), "0x2D")};
  return steps;
}

QList<Step> passwordLogon(const Account& a, const QByteArray& password) {
  return {
      writes(Sock::BNLS, hashRequest(password), "single hash"),
      feed(Sock::BNLS, hashReply(hashOf('p'))),
      writes(Sock::BNLS, doubleHashRequest(a, hashOf('p')), "double hash"),
      feed(Sock::BNLS, hashReply(hashOf('d'))),
      writes(Sock::Bnet, accountLogon(a, hashOf('d')), "0x3A"),
      feed(Sock::Bnet, statusReply(0x3A, 0)),
      event("LogonEvent\t2"),
  };
}

QList<Step> warcraft3Logon(const Account& a) {
  const QByteArray clientKey(32, 'A'), serverKeys(64, 'S'), proof(20, 'M');
  return {
      writes(Sock::BNLS, bnlsFrame(0x02, nt(a.username) + nt(a.password)), "BNLS 0x02"),
      feed(Sock::BNLS, bnlsFrame(0x02, clientKey)),
      writes(Sock::Bnet, bnetFrame(0x53, clientKey + nt(a.username)), "0x53"),
      feed(Sock::Bnet, bnetFrame(0x53, dw(0) + serverKeys)),
      writes(Sock::BNLS, bnlsFrame(0x03, serverKeys), "BNLS 0x03"),
      feed(Sock::BNLS, bnlsFrame(0x03, proof)),
      writes(Sock::Bnet, bnetFrame(0x54, proof), "0x54"),
      feed(Sock::Bnet, bnetFrame(0x54, dw(0) + QByteArray(20, 'P') + nt(""))),
      event("LogonEvent\t2"),
  };
}

QList<Step> enterChat(const Account& a) {
  return {
      writes(Sock::Bnet, bnetFrame(0x0A, nt(a.username) + nt("")), "0x0A"),
      writes(Sock::Bnet, bnetFrame(0x0B, a.product), "0x0B"),
      writes(Sock::Bnet, bnetFrame(0x0C, dw(1) + nt("L")), "0x0C"),
      feed(Sock::Bnet, enterChatReply(a.username, a.product, a.username)),
      event("LoggedOnAs\t" + a.username + "\t" + a.username + "\t" + a.product),
      writes(Sock::Bnet, bnetFrame(0x0E, nt("/join " + a.homeChannel)), "join the home channel"),
  };
}

QList<Step> realmLogon(const Account& a) {
  const QByteArray unique = a.character + "*" + a.username;
  const QByteArray statstring = a.product + a.realm + "," + a.character + ",abc";
  return {
      writes(Sock::Bnet, bnetFrame(0x34, dw(0) + dw(0) + hex("00")), "0x34"),
      feed(Sock::Bnet, bnetFrame(0x34, dw(0) + dw(1) + dw(1) + nt(a.realm) + nt("a realm"))),
      writes(Sock::BNLS, hashRequest(kRealmPassword), "realm password hash"),
      feed(Sock::BNLS, hashReply(hashOf('r'))),
      writes(Sock::BNLS, doubleHashRequest(a, hashOf('r')), "realm double hash"),
      feed(Sock::BNLS, hashReply(hashOf('R'))),
      writes(Sock::Bnet, bnetFrame(0x3E, dw(a.clientToken) + hashOf('R') + nt(a.realm)), "0x3E"),
      feed(Sock::Bnet, realmLogonReply(a)),
      connected(Sock::Realm),
      writes(Sock::Realm, hex("01") + realmFrame(0x01, realmValue1() + realmValue2() + nt(a.username)), "realm 0x01"),
      event("RealmConnected"),
      feed(Sock::Realm, realmFrame(0x01, dw(0))),
      writes(Sock::Realm, realmFrame(0x17, dw(8)), "realm 0x17"),
      feed(Sock::Realm, realmFrame(0x17, w(8) + dw(1) + w(1) + dw(0) + nt(a.character) + nt("stats"))),
      writes(Sock::Realm, realmFrame(0x07, nt(a.character)), "realm 0x07"),
      feed(Sock::Realm, realmFrame(0x07, dw(0))),
      writes(Sock::Realm, realmFrame(0x12), "realm 0x12"),
      writes(Sock::Bnet, bnetFrame(0x0B, a.product), "0x0B"),
      writes(Sock::Bnet, bnetFrame(0x0A, nt(a.character) + nt(a.realm + "," + a.character)), "0x0A as the character"),
      writes(Sock::Bnet, bnetFrame(0x0C, dw(1) + nt("Diablo II")), "0x0C"),
      feed(Sock::Bnet, enterChatReply(unique, statstring, a.username)),
      event("LoggedOnAs\t" + unique + "\t" + a.username + "\t" + statstring),
      writes(Sock::Bnet, bnetFrame(0x0E, nt("/join " + a.homeChannel)), "join the home channel"),
  };
}

QList<Step> fullLogon(const Account& a) {
  QList<Step> steps = authorization(a) + versionCheck(a);
  steps += a.product == kWarcraft3 ? warcraft3Logon(a) : passwordLogon(a, a.password);
  steps += logsOnToRealm(a) ? realmLogon(a) : enterChat(a);
  return steps;
}

QList<Step> creationLogon(const Account& a) {
  if (a.product == kWarcraft3) {
    const QByteArray creation(64, 'V');
    return warcraft3Logon(a).mid(0, 3) +
           QList<Step>{
               feed(Sock::Bnet, statusReply(0x53, 1), "no such account"),
               writes(Sock::BNLS, bnlsFrame(0x04, nt(a.username) + nt(a.password)), "BNLS 0x04"),
               feed(Sock::BNLS, bnlsFrame(0x04, creation)),
               writes(Sock::Bnet, bnetFrame(0x52, creation + nt(a.username)), "0x52"),
               feed(Sock::Bnet, statusReply(0x52, 0), "created"),
           } +
           warcraft3Logon(a);
  }
  QList<Step> refused = passwordLogon(a, a.password);
  refused.erase(refused.end() - 2, refused.end());  // the answer and LogonEvent(2)
  return refused +
         QList<Step>{
             feed(Sock::Bnet, statusReply(0x3A, 1), "no such account"),
             event("LogonEvent\t0"),
             event("LogonEvent\t3"),
             writes(Sock::BNLS, hashRequest(a.password), "creation hash"),
             feed(Sock::BNLS, hashReply(hashOf('c'))),
             writes(Sock::Bnet, bnetFrame(0x2A, hashOf('c') + nt(a.username)), "0x2A"),
             feed(Sock::Bnet, statusReply(0x2A, 1), "created"),
             event("LogonEvent\t4"),
         } +
         passwordLogon(a, a.password);
}

QList<Step> fullLogonWithVersionRetry(const Account& a) {
  Account retried = a;
  retried.versionByte = a.bnlsVersionByte;
  QList<Step> second = fullLogon(retried);
  second.erase(second.begin(), second.begin() + authorization(retried).size());
  return through(fullLogon(a), "0x51") +
         QList<Step>{
             feed(Sock::Bnet, statusReply(0x51, 0x0100), "old version byte"),
             closed(Sock::Bnet, "the refused connection"),
             event("BnetConnecting"),
         } +
         second;
}

void scriptPeers(const QList<Step>& steps, ScriptedPeer& bnls, ScriptedPeer& bnet, ScriptedPeer* realm,
                 int bnlsPieceSize) {
  QList<const ScriptedPeer*> connected;
  for (const Step& step : steps) {
    ScriptedPeer* peer = step.sock == Sock::BNLS ? &bnls : step.sock == Sock::Bnet ? &bnet : realm;
    if (!peer) continue;
    switch (step.kind) {
      case Step::Writes: peer->expect(step.bytes); break;
      case Step::Feed: peer->send(step.bytes, peer == &bnls ? bnlsPieceSize : 0); break;
      case Step::PeerClose: peer->closeConnection(); break;
      case Step::Connected:
        if (connected.contains(peer)) peer->nextClient();
        connected.append(peer);
        break;
      default: break;
    }
  }
}

QList<Step> through(const QList<Step>& steps, const QString& note) {
  for (qsizetype i = 0; i < steps.size(); ++i) {
    if (steps[i].note != note) continue;
    while (i + 1 < steps.size() && steps[i + 1].kind == Step::Event) ++i;
    return steps.mid(0, i + 1);
  }
  return steps;
}

QByteArrayList eventsOf(const QList<Step>& steps) {
  QByteArrayList out;
  for (const Step& step : steps)
    if (step.kind == Step::Event) out.append(step.bytes);
  return out;
}

}  // namespace kit::logon
