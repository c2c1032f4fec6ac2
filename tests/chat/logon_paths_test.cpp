// SPDX-License-Identifier: GPL-3.0-or-later
// Every logon path as a scripted conversation through the fake sockets, byte
// for byte in both directions.

#include "component/quorvane_private.h"
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::logon;

namespace {

// The LogonFailed line raised once the server reports no account and no creation may be tried.
const QByteArray kNoAccount =
    "LogonFailed\tAccountMissing\tThe account \"alpha\" does not exist, and it was not created.";

struct LogonPath : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};

  // Applies the account to the component and connects it; every test that uses it starts its
  // script from this point.
  void start(const Account& a) {
    apply(q, a);
    q.Connect();
    events.take();  // BNLSConnecting
  }
  // Authorization and the version check, up to the password logon.
  QList<Step> upToAccountLogon(const Account& a) { return authorization(a) + versionCheck(a); }
};

struct ProductCase {
  const char* product;
  bool useRealm;
};

class EveryProduct : public LogonPath, public ::testing::WithParamInterface<ProductCase> {};

// Starcraft, Brood War and Warcraft II hash one CD-key through BNLS 0x01;
// Lord of Destruction two through 0x0C with key count 2; Warcraft III logs on
// through BNLS 0x02/0x03 after choosing NLS revision 2. The realm flag matters
// only for the two Diablo II products.
TEST_P(EveryProduct, LogsOnIntoTheHomeChannel) {
  Account a;
  a.product = GetParam().product;
  a.useRealm = GetParam().useRealm;
  start(a);
  // Plays the full scripted logon for this product, ending in the home channel; the realm check
  // below holds even for the RATS case with useRealm set.
  EXPECT_TRUE(play(net, events, fullLogon(a)));
  EXPECT_EQ(net.realm().connects, 0);
}

INSTANTIATE_TEST_SUITE_P(Products, EveryProduct,
                         ::testing::Values(ProductCase{"RATS", false}, ProductCase{"RATS", true},
                                           ProductCase{"PXES", false}, ProductCase{"NB2W", false},
                                           ProductCase{"VD2D", false}, ProductCase{"PX2D", false},
                                           ProductCase{"3RAW", false}));

TEST_F(LogonPath, BattleNetServerMayNameItsPort) {
  Account a;
  a.server = "127.0.0.1:16112";
  start(a);
  EXPECT_TRUE(play(net, events, authorization(a)));
  // BNLS connects first; Battle.net is closed before it connects to the host and port named in the
  // server string.
  EXPECT_EQ(net.log.mid(0),
            (QStringList{"bnls connect bnls.example:9367", "bnet close", "bnet connect 127.0.0.1:16112"}));
}

// 0x3A says the account does not exist: one creation, then the logon again.
// A second "does not exist" after that creation ends the logon.
TEST_F(LogonPath, MissingAccountIsCreatedOnceThenLoggedOn) {
  Account a;
  start(a);
  // The password is hashed through BNLS, then double hashed; 0x3A status 1 (no account) raises
  // LogonEvent 0.
  const QList<Step> refusedLogon = {
      writes(Sock::BNLS, hashRequest(a.password)),
      feed(Sock::BNLS, hashReply(hashOf('p'))),
      writes(Sock::BNLS, doubleHashRequest(a, hashOf('p'))),
      feed(Sock::BNLS, hashReply(hashOf('d'))),
      writes(Sock::Bnet, accountLogon(a, hashOf('d'))),
      feed(Sock::Bnet, statusReply(0x3A, 1)),
      event("LogonEvent\t0"),
  };
  // Creation: LogonEvent 3, a fresh single hash, 0x2A carrying it and the username; reply 1 raises
  // LogonEvent 4 and the password logon runs again.
  const QList<Step> creation = {
      event("LogonEvent\t3"),
      writes(Sock::BNLS, hashRequest(a.password), "creation hash"),
      feed(Sock::BNLS, hashReply(hashOf('c'))),
      writes(Sock::Bnet, bnetFrame(0x2A, hashOf('c') + nt(a.username)), "0x2A"),
      feed(Sock::Bnet, bnetFrame(0x2A, dw(1))),
      event("LogonEvent\t4"),
  };
  EXPECT_TRUE(
      play(net, events, upToAccountLogon(a) + refusedLogon + creation + passwordLogon(a, a.password) + enterChat(a)));

  // A later logon of the same component that finds no account makes no second attempt.
  q.Disconnect();
  // The same Quorvane reconnects; the creation attempt is remembered across connections.
  q.Connect();
  events.take();
  // With creation already tried, the refusal goes straight to kNoAccount and no 0x2A is sent.
  EXPECT_TRUE(play(net, events, upToAccountLogon(a) + refusedLogon + QList<Step>{event(kNoAccount)}));
}

TEST_F(LogonPath, SecondMissingAccountAnswerStops) {
  Account a;
  start(a);
  // Within one logon, the second 0x3A status 1 follows a completed creation, so it raises
  // LogonEvent 0 and then kNoAccount instead of starting another creation.
  EXPECT_TRUE(play(net, events,
                   upToAccountLogon(a) + QList<Step>{
                                             writes(Sock::BNLS, hashRequest(a.password)),
                                             feed(Sock::BNLS, hashReply(hashOf('p'))),
                                             writes(Sock::BNLS, doubleHashRequest(a, hashOf('p'))),
                                             feed(Sock::BNLS, hashReply(hashOf('d'))),
                                             writes(Sock::Bnet, accountLogon(a, hashOf('d'))),
                                             feed(Sock::Bnet, statusReply(0x3A, 1)),
                                             event("LogonEvent\t0"),
                                             event("LogonEvent\t3"),
                                             writes(Sock::BNLS, hashRequest(a.password)),
                                             feed(Sock::BNLS, hashReply(hashOf('c'))),
                                             writes(Sock::Bnet, bnetFrame(0x2A, hashOf('c') + nt(a.username))),
                                             feed(Sock::Bnet, bnetFrame(0x2A, dw(1))),
                                             event("LogonEvent\t4"),
                                             writes(Sock::BNLS, hashRequest(a.password)),
                                             feed(Sock::BNLS, hashReply(hashOf('p'))),
                                             writes(Sock::BNLS, doubleHashRequest(a, hashOf('p'))),
                                             feed(Sock::BNLS, hashReply(hashOf('d'))),
                                             writes(Sock::Bnet, accountLogon(a, hashOf('d'))),
                                             feed(Sock::Bnet, statusReply(0x3A, 1), "still no account"),
                                             event("LogonEvent\t0"),
                                             event(kNoAccount),
                                         }));
}

TEST_F(LogonPath, BadPasswordClosesBNLSThenBattleNet) {
  Account a;
  start(a);
  QList<Step> steps = upToAccountLogon(a) + passwordLogon(a, a.password);
  // After removeLast, the last step is the 0x3A reply, which is replaced by status 2.
  steps.removeLast();  // LogonEvent(2)
  steps.last() = feed(Sock::Bnet, statusReply(0x3A, 2), "bad password");
  // The order is checked: LogonEvent 1, BNLS closed, then Battle.net closed, then LogonFailed.
  steps += {event("LogonEvent\t1"), closed(Sock::BNLS), closed(Sock::Bnet),
            event("LogonFailed\tWrongPassword\tThe chat server refused the password of the account \"alpha\".")};
  EXPECT_TRUE(play(net, events, steps));
  EXPECT_FALSE(q.Connected());
}

// A status the logon does not know raises no LogonEvent, but the logon cannot
// go on from it: it ends at once instead of waiting for a time-out.
TEST_F(LogonPath, UnknownLogonStatusEndsTheLogonWithoutALogonEvent) {
  Account a;
  start(a);
  QList<Step> steps = upToAccountLogon(a) + passwordLogon(a, a.password);
  steps.removeLast();
  // Status 6 is one the logon does not know.
  steps.last() = feed(Sock::Bnet, statusReply(0x3A, 6));
  steps += {closed(Sock::BNLS), closed(Sock::Bnet),
            event("LogonFailed\tUnexpectedReply\tThe chat server answered the account logon (packet 0x3A) with the "
                  "status 0x06, which the logon does not know; the connections were closed.")};
  EXPECT_TRUE(play(net, events, steps));
  EXPECT_FALSE(q.Connected());
}

struct VerdictCase {
  quint32 result;
  // For example, 0x0101 raises VersionCheck 1 and then VersionInvalid; 0x0102 raises no
  // VersionCheck, only UnexpectedReply.
  int code;                 // -1: a result the logon does not know: no VersionCheck
  const char* failed = "";  // the LogonFailed that follows the refusal
};

class Verdict : public LogonPath, public ::testing::WithParamInterface<VerdictCase> {};

// Each refusal closes BNLS before Battle.net and leaves the component disconnected.
TEST_P(Verdict, RefusalRaisesItsCodeAndClosesBNLSThenBattleNet) {
  Account a;
  start(a);
  QList<Step> steps = upToAccountLogon(a);
  steps.erase(steps.end() - 4, steps.end());  // from the 0x51 reply on
  steps += feed(Sock::Bnet, statusReply(0x51, GetParam().result));
  if (GetParam().code >= 0) steps += event("VersionCheck\t" + QByteArray::number(GetParam().code));
  steps += {closed(Sock::BNLS), closed(Sock::Bnet), event(QByteArray("LogonFailed\t") + GetParam().failed)};
  EXPECT_TRUE(play(net, events, steps));
  EXPECT_FALSE(q.Connected());
}

// Codes per result: 0x0101→1, 0x0200→2, 0x0100→3, 0x0203→4, 0x0202→5, 0x0201→6; 0x0102 and 0x0001
// are unknown.
INSTANTIATE_TEST_SUITE_P(
    Results, Verdict,
    ::testing::Values(VerdictCase{0x0101, 1,
                                  "VersionInvalid\tThe chat server refused the game version as "
                                  "invalid (version byte 0xC5)."},
                      VerdictCase{0x0200, 2, "CDKeyInvalid\tThe chat server refused the CD-key as invalid."},
                      VerdictCase{0x0100, 3,
                                  "VersionOld\tThe chat server refused the game version as old "
                                  "(version byte 0xC5)."},
                      VerdictCase{0x0203, 4,
                                  "CDKeyWrongProduct\tThe chat server refused the CD-key as one for "
                                  "another product."},
                      VerdictCase{0x0202, 5, "CDKeyBanned\tThe chat server refused the CD-key as banned."},
                      VerdictCase{0x0201, 6,
                                  "CDKeyInUse\tThe chat server refused the CD-key: it is in use by "
                                  "someone else."},
                      VerdictCase{0x0102, -1,
                                  "UnexpectedReply\tThe chat server answered the version and CD-key check (packet "
                                  "0x51) with the result 0x0102, which the logon does not know; the connections were "
                                  "closed."},
                      VerdictCase{0x0001, -1,
                                  "UnexpectedReply\tThe chat server answered the version and CD-key check (packet "
                                  "0x51) with the result 0x0001, which the logon does not know; the connections were "
                                  "closed."}));

// The old password's double hash and the new one's single hash go out in
// 0x31; once accepted, the logon goes on with the new password.
TEST_F(LogonPath, PasswordChangeThenLogonWithTheNewPassword) {
  Account a;
  a.changePassword = true;
  a.newPassword = "brandnewpass";  // 12 bytes: the length field of its hash request
  start(a);
  // Three BNLS hashes go out in turn: the old password, its double hash, and the new password.
  // 0x31 carries the old password's double hash ('O') and the new password's hash ('n').
  const QList<Step> change = {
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
  EXPECT_TRUE(play(net, events, upToAccountLogon(a) + change));
  // The change flag is already cleared once 0x31 is sent, but the stored password stays the old
  // one until the server accepts.
  EXPECT_FALSE(q.ChangePassword());
  EXPECT_EQ(q.Password(), "secret");
  EXPECT_TRUE(play(net, events,
                   QList<Step>{feed(Sock::Bnet, statusReply(0x31, 1)), event("PasswordChange\tTrue")} +
                       passwordLogon(a, a.newPassword) + enterChat(a)));
  // Only PasswordChange True stores the new password.
  EXPECT_EQ(q.Password(), "brandnewpass");

  // The next connection logs on plainly with the new password.
  a.password = a.newPassword;
  // The test account now mirrors the component, so fullLogon expects the new password's hashes.
  a.changePassword = false;
  q.Disconnect();
  q.Connect();
  events.take();
  EXPECT_TRUE(play(net, events, fullLogon(a)));
}

TEST_F(LogonPath, RefusedPasswordChangeClosesBNLSThenBattleNet) {
  Account a;
  a.changePassword = true;
  start(a);
  // Status 0 to 0x31 raises PasswordChange False, closes BNLS then Battle.net, and fails the
  // logon.
  EXPECT_TRUE(play(
      net, events,
      upToAccountLogon(a) + QList<Step>{
                                writes(Sock::BNLS, hashRequest(a.password)),
                                feed(Sock::BNLS, hashReply(hashOf('o'))),
                                writes(Sock::BNLS, doubleHashRequest(a, hashOf('o'))),
                                feed(Sock::BNLS, hashReply(hashOf('O'))),
                                writes(Sock::BNLS, hashRequest(a.newPassword)),
                                feed(Sock::BNLS, hashReply(hashOf('n'))),
                                writes(Sock::Bnet, bnetFrame(0x31, dw(a.clientToken) + dw(a.serverToken) + hashOf('O') +
                                                                       hashOf('n') + nt(a.username))),
                                feed(Sock::Bnet, statusReply(0x31, 0)),
                                event("PasswordChange\tFalse"),
                                closed(Sock::BNLS),
                                closed(Sock::Bnet),
                                event("LogonFailed\tPasswordChangeRefused\tThe chat server refused to "
                                      "change the password of the account \"alpha\"."),
                            }));
  // A refused change keeps the old password.
  EXPECT_EQ(q.Password(), "secret");
}

// A refused change leaves the hash counter at its last step; the next
// connection's logon must still run its two steps.
TEST_F(LogonPath, LogonAfterACutOffHashSequenceStartsInStep) {
  Account a;
  start(a);
  QList<Step> cut = upToAccountLogon(a) + passwordLogon(a, a.password);
  // Dropping the last four steps ends the script just after the first hash reply, leaving the hash
  // sequence partway.
  cut = cut.mid(0, cut.size() - 4);  // the first hash reply arrived, then the connection dropped
  EXPECT_TRUE(play(net, events, cut));
  q.Disconnect();
  q.Connect();
  events.take();
  // The fresh connection must replay the whole logon, both hash steps included.
  EXPECT_TRUE(play(net, events, fullLogon(a)));
}

TEST_F(LogonPath, Warcraft3AccountIsCreatedThenLoggedOn) {
  Account a;
  a.product = "3RAW";
  start(a);
  // BNLS 0x02 returns a 32-byte client key; BNLS 0x04 returns 64 bytes of creation data.
  const QByteArray clientKey(32, 'A'), creation(64, 'V');
  // 0x53 status 1 leads to creation: BNLS 0x04 with username and password, its 64 bytes forwarded
  // in 0x52, and status 0 there lets the Warcraft III logon run again from its start.
  QList<Step> steps =
      upToAccountLogon(a) + QList<Step>{
                                writes(Sock::BNLS, bnlsFrame(0x02, nt(a.username) + nt(a.password))),
                                feed(Sock::BNLS, bnlsFrame(0x02, clientKey)),
                                writes(Sock::Bnet, bnetFrame(0x53, clientKey + nt(a.username))),
                                feed(Sock::Bnet, statusReply(0x53, 1), "no such account"),
                                writes(Sock::BNLS, bnlsFrame(0x04, nt(a.username) + nt(a.password)), "BNLS 0x04"),
                                feed(Sock::BNLS, bnlsFrame(0x04, creation)),
                                writes(Sock::Bnet, bnetFrame(0x52, creation + nt(a.username)), "0x52"),
                                feed(Sock::Bnet, statusReply(0x52, 0)),
                            };
  EXPECT_TRUE(play(net, events, steps + warcraft3Logon(a) + enterChat(a)));
}

TEST_F(LogonPath, Warcraft3SecondMissingAccountAndFailedCreationSendNothing) {
  Account a;
  a.product = "3RAW";
  start(a);
  // Marks creation as already tried, so the first missing-account answer ends the logon.
  quorvane::sessionOf(q).logon.creationAttempted = true;
  QList<Step> steps = upToAccountLogon(a) + warcraft3Logon(a).mid(0, 3);
  steps += {feed(Sock::Bnet, statusReply(0x53, 1)), event(kNoAccount)};
  // A later 0x52 reply with status 7 must raise no event and write nothing, since play expects no
  // further step.
  EXPECT_TRUE(play(net, events, steps + QList<Step>{feed(Sock::Bnet, statusReply(0x52, 7))}));
}

struct RefusalCase {
  quint8 packet;
  quint32 status;
  bool logonEvent;
  const char* failed = "";  // the LogonFailed after LogonEvent(1)
};

class Warcraft3Refusal : public LogonPath, public ::testing::WithParamInterface<RefusalCase> {};

// A refused Warcraft III logon raises LogonEvent(1) and leaves the sockets open.
TEST_P(Warcraft3Refusal, RaisesLogonFailedOnly) {
  Account a;
  a.product = "3RAW";
  start(a);
  QList<Step> steps = upToAccountLogon(a) + warcraft3Logon(a);
  steps.removeLast();
  // For 0x53 four more steps are dropped, so the step replaced below is the 0x53 reply instead of
  // the 0x54 reply.
  if (GetParam().packet == 0x53) steps = steps.mid(0, steps.size() - 4);
  steps.last() = feed(Sock::Bnet, statusReply(GetParam().packet, GetParam().status));
  if (GetParam().logonEvent) steps += {event("LogonEvent\t1"), event(QByteArray("LogonFailed\t") + GetParam().failed)};
  EXPECT_TRUE(play(net, events, steps));
  // Unlike the Battle.net refusals above, nothing is closed: still connected and BNLS never
  // closed.
  EXPECT_TRUE(q.Connected());
  EXPECT_EQ(net.bnls().closes, 0);
}

// Both statuses fail as WrongPassword: 0x54 status 2 is a bad password, 0x53 status 5 an account
// needing an upgrade.
INSTANTIATE_TEST_SUITE_P(Statuses, Warcraft3Refusal,
                         ::testing::Values(RefusalCase{0x54, 2, true,
                                                       "WrongPassword\tThe chat server refused the "
                                                       "password of the account \"alpha\"."},
                                           RefusalCase{0x53, 5, true,
                                                       "WrongPassword\tThe chat server refused the "
                                                       "logon of the account \"alpha\": the account must be "
                                                       "upgraded."}));

// Status 0x0E: logged on, the account only lacks an e-mail address.
TEST_F(LogonPath, Warcraft3LogonWithoutEmailAddressEntersChat) {
  Account a;
  a.product = "3RAW";
  start(a);
  QList<Step> steps = upToAccountLogon(a) + warcraft3Logon(a);
  // The second-to-last step, the 0x54 reply, becomes status 0x0E with 20 bytes and an empty
  // string; the logon then enters chat as usual.
  steps[steps.size() - 2] = feed(Sock::Bnet, bnetFrame(0x54, dw(0x0E) + QByteArray(20, 'P') + nt("")));
  EXPECT_TRUE(play(net, events, steps + enterChat(a)));
}

TEST_F(LogonPath, RefusedNLSRevisionIsReported) {
  Account a;
  a.product = "3RAW";
  start(a);
  QList<Step> steps = authorization(a);
  // The last authorization step becomes a BNLS 0x0D reply of zero, the revision refused, which
  // raises BNLSDataError 3.
  steps.last() = feed(Sock::BNLS, bnlsFrame(0x0D, dw(0)));
  EXPECT_TRUE(play(net, events, steps + QList<Step>{event("BNLSDataError\t3")}));
}

// Packets the logon does not know arrive in real logons; they change nothing.
TEST_F(LogonPath, UnlistedPacketsOnTheWayAreTracedOnly) {
  // A second recorder that also keeps Debugger trace lines, checked apart from the scripted
  // events.
  EventRecorder trace(q, true);
  Account a;
  start(a);
  trace.take();
  const QList<Step> full = fullLogon(a);
  // through cuts the full script at the named step, so the extra packets can be spliced in
  // between.
  const QList<Step> connected = through(full, "protocol byte and 0x50");
  const QList<Step> loggingOn = through(full, "0x3A");
  // A ping after 0x50 must be echoed with the same dword; an unknown BNLS 0x05 reply and a
  // Battle.net 0x59 arrive before chat and must change none of the later steps.
  const QList<Step> steps = connected +
                            QList<Step>{feed(Sock::Bnet, bnetFrame(0x25, dw(0xCAFEF00D)), "ping"),
                                        writes(Sock::Bnet, bnetFrame(0x25, dw(0xCAFEF00D)), "ping echo")} +
                            loggingOn.mid(connected.size()) +
                            QList<Step>{feed(Sock::BNLS, bnlsFrame(0x05, dw(1)), "unknown BNLS reply"),
                                        feed(Sock::Bnet, bnetFrame(0x59, ""), "e-mail request")} +
                            full.mid(loggingOn.size());
  EXPECT_TRUE(play(net, events, steps));
  // 0x59 with an empty payload is a bare 4-byte frame.
  EXPECT_TRUE(trace.named("Debugger").contains("Debugger\tIn:  FF 59 04 00"));
  // The BNLS frame is 7 bytes: a 2-byte length, id 0x05 and the dword 1.
  EXPECT_TRUE(
      trace.named("Debugger").contains("Debugger\tBNLS In:  07 00 05 01 00 00 00\\x0D\\x0AHType=1/spass=False/cb=0"));
}

// The realm character: 0x34, the realm password hash, 0x3E, the realm
// connection, then chat with the statstring "realm,character".
TEST_F(LogonPath, RealmCharacterEntersChat) {
  Account a;
  a.product = "PX2D";
  a.useRealm = true;
  start(a);
  EXPECT_TRUE(play(net, events, fullLogon(a)));
  EXPECT_EQ(net.realm().host, "10.0.0.5");
  EXPECT_EQ(net.realm().port, 6112);
  // The realm socket is closed before it connects to the address from the 0x3E reply.
  EXPECT_EQ(net.log.filter(QStringLiteral("realm")), (QStringList{"realm close", "realm connect 10.0.0.5:6112"}));
}

TEST_F(LogonPath, RealmPortComesFromTheReply) {
  Account a;
  a.product = "VD2D";
  a.useRealm = true;
  // The script's 0x3E reply carries this port, and the realm socket must use it.
  a.realmPort = 0x1234;
  start(a);
  EXPECT_TRUE(play(net, events, fullLogon(a)));
  EXPECT_EQ(net.realm().port, 0x1234);
}

struct RealmCharacterCase {
  quint32 result;
  QStringList closes;
  const char* failed;
};

class RealmCharacter : public LogonPath, public ::testing::WithParamInterface<RealmCharacterCase> {};

// 0x46 closes Battle.net then the realm; other refusals leave the bot logged
// on but out of chat. Either way the logon has failed.
TEST_P(RealmCharacter, RefusalSendsNothingMore) {
  Account a;
  a.product = "PX2D";
  a.useRealm = true;
  start(a);
  ASSERT_TRUE(play(net, events, through(fullLogon(a), "realm 0x07")));
  // The log is cleared so only closes caused by the refusal are compared.
  net.log.clear();
  EXPECT_TRUE(play(net, events,
                   {feed(Sock::Realm, realmFrame(0x07, dw(GetParam().result))),
                    event(QByteArray("LogonFailed\tCharacterRefused\t") + GetParam().failed)}));
  // 0x46 closes Battle.net then the realm; result 1 closes nothing.
  EXPECT_EQ(net.log, GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(Results, RealmCharacter,
                         ::testing::Values(RealmCharacterCase{0x46,
                                                              {"bnet close", "realm close"},
                                                              "The realm server refused the character \"hero\": no "
                                                              "such character."},
                                           RealmCharacterCase{1,
                                                              {},
                                                              "The realm server refused the character \"hero\" "
                                                              "(result 0x01)."}));

struct RealmRefusalCase {
  const char* name;
  QByteArray reply;
  // nullptr means the reply raises no event at all.
  const char* why;  // how LogonFailed ends its sentence; nothing for a reply cut short
};

class RealmRefusal : public LogonPath, public ::testing::WithParamInterface<RealmRefusalCase> {};

// A reply to 0x3E that refuses the realm connects nowhere and keeps nothing;
// a refusal (not a reply cut short) ends the logon.
TEST_P(RealmRefusal, ConnectsNowhere) {
  Account a;
  a.product = "PX2D";
  a.useRealm = true;
  start(a);
  QList<Step> steps = through(fullLogon(a), "0x3E") + QList<Step>{feed(Sock::Bnet, GetParam().reply)};
  if (GetParam().why) steps += event(QByteArray("LogonFailed\tRealmRefused\t") + GetParam().why);
  EXPECT_TRUE(play(net, events, steps));
  EXPECT_EQ(net.realm().connects, 0);
  // No realm account is kept after any of these replies.
  EXPECT_TRUE(quorvane::sessionOf(q).logon.realmAccount.isEmpty());
}

// An account whose realm address is four zero bytes, so the 0x3E reply names no usable address.
Account zeroAddress() {
  Account a;
  a.realmAddress = QByteArray(4, '\0');
  return a;
}

// ErrorStatus, a status reply plus one dword, is too short to act on and raises nothing; AllZero
// and ZeroAddress are refused as no such realm; CutBeforeTheName is 76 bytes, one short of the 77
// that RealmLogon needs to act.
INSTANTIATE_TEST_SUITE_P(
    Replies, RealmRefusal,
    ::testing::Values(RealmRefusalCase{"ErrorStatus", statusReply(0x3E, 0x80000002).append(dw(0)), nullptr},
                      RealmRefusalCase{"ErrorStatusShort", realmLogonReply(Account{}, 0x80000001),
                                       "The chat server refused the logon to the realm \"Realm\": the realm is "
                                       "unavailable."},
                      RealmRefusalCase{"AllZero", bnetFrame(0x3E, QByteArray(80, '\0')),
                                       "The chat server refused the logon to the realm \"Realm\": no such realm."},
                      RealmRefusalCase{"ZeroAddress", realmLogonReply(zeroAddress()),
                                       "The chat server refused the logon to the realm \"Realm\": no such realm."},
                      RealmRefusalCase{"CutBeforeTheName", realmLogonReply(Account{}).left(76), nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
