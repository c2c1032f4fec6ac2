// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/logon_failures.h"

namespace kit::logon {

namespace {

using quorvane::SocketState;
constexpr SocketState Open = SocketState::Connected;
constexpr SocketState Shut = SocketState::Closed;

constexpr quint32 kCookie = 0x51564331;

Account with(Account a, const QByteArray& product, bool useRealm = false, bool changePassword = false) {
  a.product = product;
  a.useRealm = useRealm;
  a.changePassword = changePassword;
  return a;
}

// The chat server's verdict on 0x51, with the text that follows it.
QList<Step> verdict(const Account& a, quint32 result, const QByteArray& info, int code) {
  return through(fullLogon(a), "0x51") + QList<Step>{
                                             feed(Sock::Bnet, bnetFrame(0x51, dw(result) + nt(info)), "verdict"),
                                             event("VersionCheck\t" + QByteArray::number(code)),
                                             closed(Sock::BNLS),
                                             closed(Sock::Bnet),
                                         };
}

// 0x3A says "no such account"; the one creation follows, up to the server's answer to 0x2A.
QList<Step> upToCreation(const Account& a) {
  return through(fullLogon(a), "0x3A") + QList<Step>{
                                             feed(Sock::Bnet, statusReply(0x3A, 1), "no such account"),
                                             event("LogonEvent\t0"),
                                             event("LogonEvent\t3"),
                                             writes(Sock::BNLS, hashRequest(a.password), "creation hash"),
                                             feed(Sock::BNLS, hashReply(hashOf('c'))),
                                             writes(Sock::Bnet, bnetFrame(0x2A, hashOf('c') + nt(a.username)), "0x2A"),
                                         };
}

// Warcraft III: 0x53 says "no such account"; the one creation, up to 0x52.
QList<Step> upToWarcraft3Creation(const Account& a) {
  const QByteArray creation(64, 'V');
  return through(fullLogon(a), "0x53") +
         QList<Step>{
             feed(Sock::Bnet, statusReply(0x53, 1), "no such account"),
             writes(Sock::BNLS, bnlsFrame(0x04, nt(a.username) + nt(a.password)), "BNLS 0x04"),
             feed(Sock::BNLS, bnlsFrame(0x04, creation)),
             writes(Sock::Bnet, bnetFrame(0x52, creation + nt(a.username)), "0x52"),
         };
}

QList<Step> passwordChangeUpTo0x31(const Account& a) {
  return authorization(a) + versionCheck(a) +
         QList<Step>{
             writes(Sock::BNLS, hashRequest(a.password), "old password"),
             feed(Sock::BNLS, hashReply(hashOf('o'))),
             writes(Sock::BNLS, doubleHashRequest(a, hashOf('o'))),
             feed(Sock::BNLS, hashReply(hashOf('O'))),
             writes(Sock::BNLS, hashRequest(a.newPassword), "new password"),
             feed(Sock::BNLS, hashReply(hashOf('n'))),
             writes(Sock::Bnet,
                    bnetFrame(0x31, dw(a.clientToken) + dw(a.serverToken) + hashOf('O') + hashOf('n') + nt(a.username)),
                    "0x31"),
         };
}

}  // namespace

QList<Failure> failures(const Account& base) {
  const Account rats = with(base, "RATS");
  const Account war3 = with(base, "3RAW");
  const Account realm = with(base, "PX2D", true);
  const Account change = with(base, "RATS", false, true);
  const QByteArray account = "\"" + base.username + "\"";
  QList<Failure> out;

  QList<Step> refusedAuthorization = authorization(rats);
  refusedAuthorization[5] = feed(Sock::BNLS, bnlsFrame(0x0F, dw(1)), "authorization refused");
  out.append(
      {"BNLSRefusesTheBotThenCloses", rats,
       refusedAuthorization + QList<Step>{peerClose(Sock::BNLS), event("BNLSDisconnected")}, "BNLSAuthorization",
       "The BNLS server refused the bot's authorization (bot ID \"" + base.botId + "\") and closed the connection.",
       Shut, SocketState::Connecting});

  out.append({"BNLSRefusesTheVersionCheck", rats,
              through(fullLogon(rats), "BNLS 0x1A") +
                  QList<Step>{feed(Sock::BNLS, bnlsFrame(0x1A, dw(0) + dw(kCookie))), event("BNLSDataError\t2")},
              "BNLSVersionCheck", "The BNLS server refused the version check for the product \"RATS\".", Open, Open});

  out.append({"BNLSRefusesTheCDKey", rats,
              through(fullLogon(rats), "CD-key request") +
                  QList<Step>{feed(Sock::BNLS, bnlsFrame(0x01, dw(0) + dw(0))), event("BNLSDataError\t1")},
              "BNLSCDKey", "The BNLS server refused the CD-key: it cannot be decoded.", Open, Open});

  out.append({"BNLSClosesDuringTheLogon", rats,
              through(fullLogon(rats), "single hash") + QList<Step>{peerClose(Sock::BNLS), event("BNLSDisconnected")},
              "BNLSClosed", "The BNLS server closed the connection during the logon.", Shut, Open});

  out.append(
      {"BNLSFailsDuringTheLogon", rats,
       through(fullLogon(rats), "single hash") +
           QList<Step>{socketError(Sock::BNLS, 10054, "reset"), event("BNLSError\t10054\treset"), closed(Sock::BNLS)},
       "BNLSClosed", "The connection to the BNLS server failed during the logon: reset (error 10054).", Shut, Open});

  out.append({"VersionInvalid", rats, verdict(rats, 0x0101, "", 1), "VersionInvalid",
              "The chat server refused the game version as invalid (version byte 0xC5).", Shut, Shut});
  out.append({"VersionOld", rats, verdict(rats, 0x0100, "STAR_IX86_1.mpq", 3), "VersionOld",
              "The chat server refused the game version as old (version byte 0xC5). The server names the update "
              "\"STAR_IX86_1.mpq\".",
              Shut, Shut});
  out.append({"CDKeyInvalid", rats, verdict(rats, 0x0200, "", 2), "CDKeyInvalid",
              "The chat server refused the CD-key as invalid.", Shut, Shut});
  out.append({"CDKeyWrongProduct", rats, verdict(rats, 0x0203, "", 4), "CDKeyWrongProduct",
              "The chat server refused the CD-key as one for another product.", Shut, Shut});
  out.append({"CDKeyBanned", rats, verdict(rats, 0x0202, "", 5), "CDKeyBanned",
              "The chat server refused the CD-key as banned.", Shut, Shut});
  out.append({"CDKeyInUse", rats, verdict(rats, 0x0201, "rival", 6), "CDKeyInUse",
              "The chat server refused the CD-key: it is in use by \"rival\".", Shut, Shut});

  QList<Step> loggedOnAgain = passwordLogon(rats, rats.password);
  loggedOnAgain.erase(loggedOnAgain.end() - 2, loggedOnAgain.end());  // the answer and LogonEvent(2)
  out.append({"AccountMissingAfterItsCreation", rats,
              upToCreation(rats) +
                  QList<Step>{feed(Sock::Bnet, statusReply(0x2A, 1), "created"), event("LogonEvent\t4")} +
                  loggedOnAgain +
                  QList<Step>{feed(Sock::Bnet, statusReply(0x3A, 1), "still no account"), event("LogonEvent\t0")},
              "AccountMissing", "The account " + account + " does not exist, and it was not created.", Open, Open});

  out.append({"AccountCreationRefused", rats,
              upToCreation(rats) + QList<Step>{feed(Sock::Bnet, statusReply(0x2A, 0), "not created")},
              "AccountCreationFailed", "The chat server refused to create the account " + account + ".", Open, Open});

  out.append(
      {"WrongPassword", rats,
       through(fullLogon(rats), "0x3A") + QList<Step>{feed(Sock::Bnet, statusReply(0x3A, 2), "bad password"),
                                                      event("LogonEvent\t1"), closed(Sock::BNLS), closed(Sock::Bnet)},
       "WrongPassword", "The chat server refused the password of the account " + account + ".", Shut, Shut});

  out.append({"PasswordChangeRefused", change,
              passwordChangeUpTo0x31(change) + QList<Step>{feed(Sock::Bnet, statusReply(0x31, 0), "refused"),
                                                           event("PasswordChange\tFalse"), closed(Sock::BNLS),
                                                           closed(Sock::Bnet)},
              "PasswordChangeRefused", "The chat server refused to change the password of the account " + account + ".",
              Shut, Shut});

  out.append({"Warcraft3WrongPassword", war3,
              through(fullLogon(war3), "0x54") +
                  QList<Step>{feed(Sock::Bnet, bnetFrame(0x54, dw(2) + QByteArray(20, '\0') + nt("")), "bad password"),
                              event("LogonEvent\t1")},
              "WrongPassword", "The chat server refused the password of the account " + account + ".", Open, Open});

  out.append({"Warcraft3LogonRefused", war3,
              through(fullLogon(war3), "0x53") +
                  QList<Step>{feed(Sock::Bnet, statusReply(0x53, 5), "upgrade needed"), event("LogonEvent\t1")},
              "WrongPassword",
              "The chat server refused the logon of the account " + account + ": the account must be upgraded.", Open,
              Open});

  out.append({"Warcraft3AccountMissingAfterItsCreation", war3,
              upToWarcraft3Creation(war3) + QList<Step>{feed(Sock::Bnet, statusReply(0x52, 0), "created")} +
                  warcraft3Logon(war3).mid(0, 3) +
                  QList<Step>{feed(Sock::Bnet, statusReply(0x53, 1), "still no account")},
              "AccountMissing", "The account " + account + " does not exist, and it was not created.", Open, Open});

  out.append({"Warcraft3AccountCreationRefused", war3,
              upToWarcraft3Creation(war3) + QList<Step>{feed(Sock::Bnet, statusReply(0x52, 4), "name taken")},
              "AccountCreationFailed",
              "The chat server refused to create the account " + account + ": the name is already taken.", Open, Open});

  out.append({"RealmRefused", realm,
              through(fullLogon(realm), "0x3E") +
                  QList<Step>{feed(Sock::Bnet, realmLogonReply(realm, 0x80000001), "realm unavailable")},
              "RealmRefused",
              "The chat server refused the logon to the realm \"" + base.realm + "\": the realm is unavailable.", Open,
              Open});

  out.append(
      {"CharacterRefused", realm,
       through(fullLogon(realm), "realm 0x07") +
           QList<Step>{feed(Sock::Realm, realmFrame(0x07, dw(0x46)), "no such character"),
                       closed(Sock::Realm, "before the realm connection"), closed(Sock::Bnet), closed(Sock::Realm)},
       "CharacterRefused", "The realm server refused the character \"" + base.character + "\": no such character.",
       Open, Shut, Shut});

  out.append({"RealmClosesDuringTheRealmLogon", realm,
              through(fullLogon(realm), "realm 0x01") + QList<Step>{peerClose(Sock::Realm), event("RealmDisconnected")},
              "RealmClosed", "The realm server closed the connection during the realm logon.", Open, Open, Shut});

  // Replies the logon cannot go on from: both connections close, BNLS first,
  // and the sentence names the packet and what was wrong with it.
  const QList<Step> closeBoth = {closed(Sock::BNLS), closed(Sock::Bnet)};
  const auto unexpected = [&](const char* name, const Account& a, const QString& upTo, const QByteArray& reply,
                              const QByteArray& description) {
    out.append({name, a, through(fullLogon(a), upTo) + QList<Step>{feed(Sock::Bnet, reply, "unexpected")} + closeBoth,
                "UnexpectedReply", description, Shut, Shut});
  };
  const QByteArray noFormula =
      bnetFrame(0x50, dw(0) + dw(rats.serverToken) + dw(0) + rats.archiveTime + nt(rats.archive));
  unexpected("AuthInfoWithoutFormula", rats, "protocol byte and 0x50", noFormula,
             "The chat server sent a packet 0x50 of " + QByteArray::number(noFormula.size()) +
                 " bytes, too short to hold a version-check formula; the connections were closed.");
  unexpected("VerdictUnknown", rats, "0x51", statusReply(0x51, 0x0102),
             "The chat server answered the version and CD-key check (packet 0x51) with the result 0x0102, which the "
             "logon does not know; the connections were closed.");
  unexpected("LogonStatusUnknown", rats, "0x3A", bnetFrame(0x3A, dw(6) + nt("Closed for abuse")),
             "The chat server answered the account logon (packet 0x3A) with the status 0x06, which the logon does not "
             "know; the connections were closed. The server adds \"Closed for abuse\".");
  unexpected("LogonStatusCutShort", rats, "0x3A", bnetFrame(0x3A, w(0)),
             "The chat server sent a packet 0x3A of 6 bytes, too short to hold its status; the connections were "
             "closed.");
  unexpected("Warcraft3ChallengeCutShort", war3, "0x53", bnetFrame(0x53, dw(0) + QByteArray(40, 'S')),
             "The chat server accepted the logon challenge (packet 0x53) but sent 40 of the 64 bytes of salt and "
             "server key; the connections were closed.");
  unexpected("Warcraft3ProofStatusUnknown", war3, "0x54",
             bnetFrame(0x54, dw(0x0F) + QByteArray(20, '\0') + nt("Try later")),
             "The chat server answered the logon proof (packet 0x54) with the status 0x0F, which the logon does not "
             "know; the connections were closed. The server adds \"Try later\".");

  const QByteArray impossible =
      "The chat server sent a packet 0x50 with the length 3, which no packet can have; the "
      "connection was closed.";
  out.append({"ImpossibleFrameLengthBeforeChat", rats,
              through(fullLogon(rats), "protocol byte and 0x50") +
                  QList<Step>{feed(Sock::Bnet, hex("FF 50 03 00 00"), "impossible length"), closed(Sock::Bnet),
                              event("InvalidFrame\t" + impossible), event("BnetDisconnected")},
              "UnexpectedReply", impossible, Open, Shut});

  const QByteArray impossibleBNLS =
      "The BNLS server sent a message 0x1A with the length 1, which no message can have; "
      "the connection was closed.";
  out.append({"ImpossibleBNLSMessageLengthDuringTheLogon", rats,
              through(fullLogon(rats), "BNLS 0x1A") +
                  QList<Step>{feed(Sock::BNLS, hex("01 00 1A"), "impossible length"), closed(Sock::BNLS),
                              event("InvalidFrame\t" + impossibleBNLS), event("BNLSDisconnected")},
              "UnexpectedReply", impossibleBNLS, Shut, Open});

  out.append({"ServerClosesBeforeChat", rats,
              through(fullLogon(rats), "protocol byte and 0x50") +
                  QList<Step>{peerClose(Sock::Bnet), event("BnetDisconnected")},
              "ServerClosed", "The chat server closed the connection before the logon finished.", Open, Shut});

  out.append({"ServerConnectionFails", rats,
              authorization(rats) + QList<Step>{socketError(Sock::Bnet, 10061, "Connection refused"),
                                                event("BnetError\t10061\tConnection refused"), closed(Sock::Bnet)},
              "SocketError",
              "The connection to the chat server failed before the logon finished: Connection refused (error 10061).",
              Open, Shut});
  return out;
}

}  // namespace kit::logon
