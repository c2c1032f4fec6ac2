// SPDX-License-Identifier: GPL-3.0-or-later
// Local hashing in the logon. With LocalHashing on, the chat server gets the
// very bytes the BNLS path sends for the same client token, salt and private
// value; BNLS gets nothing of the password or the keys; a key that cannot be
// valid is refused before anything is sent; a Warcraft III server must prove it
// holds the account.

#include "component/quorvane_private.h"
#include "hashing/cdkey_block.h"
#include "hashing/nls_srp.h"
#include "hashing/password_hash.h"
#include "kit/conversation.h"
#include "kit/fuzz_script.h"
#include "kit/logon_script.h"
#include "kit/nls_server.h"
#include "kit/printers.h"

#include <quorvane/logon_failure.h>
#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <memory>

using namespace kit;
using namespace kit::logon;
using quorvane::NlsClient;
using quorvane::NlsRevision;

namespace {

enum class Path { Logon, Creation, Change, Realm };

struct Row {
  QByteArray product;
  Path path;
  quint32 logonType = 0;  // in the chat server's 0x50
};

std::string nameOf(const Row& row) {
  const char* paths[] = {"Logon", "Creation", "Change", "Realm"};
  std::string name = row.product.toStdString() + paths[static_cast<int>(row.path)];
  if (row.product == "3RAW") name += "Type" + std::to_string(row.logonType);
  return name;
}

void PrintTo(const Row& row, std::ostream* os) { *os << nameOf(row); }

// The client token, salt and private value are the component fuzzer's, and so
// is the account: the logons played here are seeds of the fuzzer.
using kit::fuzz::kClientToken;
using kit::fuzz::kPrivateValue;
using kit::fuzz::kSalt;
const QByteArray kServerSecret =
    QByteArray::fromHex("1f0c5a9e3b77d2046a8e91c3f5d6b7a8e9f0a1b2c3d4e5f60718293a4b5c6d7e");

// Keys as users type them: lower case, dashes, blanks.
Account accountFor(const Row& row) {
  Account a;
  a.product = row.product;
  a.username = kit::fuzz::kUsername;
  a.password = kit::fuzz::kPassword;
  a.newPassword = kit::fuzz::kNewPassword;
  a.changePassword = row.path == Path::Change;
  a.useRealm = row.path == Path::Realm;
  a.cdkey = kit::fuzz::cdKeyFor(a.product);
  a.lodkey = kit::fuzz::kLODKey;
  return a;
}

// The NLS revision a chat server of that logon type uses.
NlsRevision revisionOf(const Row& row) { return row.logonType == 1 ? NlsRevision::One : NlsRevision::Two; }

QByteArrayList zeroTerminated(const QByteArray& bytes) { return bytes.split('\0'); }

// Both servers of one logon through the fake sockets, answering each request
// as it comes. BNLS computes what a real one does, with the hashing code, for
// the fixed client token, salt and private value and the NLS revision of the
// chat server's logon type. The chat server keeps the account (missing until
// created on the creation path) and runs its side of the Warcraft III logon.
class Servers {
public:
  Servers(FakeNet& net, const Row& row, const Account& a) : m_net(net), m_row(row), m_a(a) {
    m_exists = row.path != Path::Creation;
    if (m_exists && row.product == "3RAW") {
      m_salt = kSalt;
      m_verifier = quorvane::nls::verifier(revisionOf(row), a.username, a.password, kSalt);
    }
  }

  // What the servers did, in order: with local hashing on, a seed of the component fuzzer.
  QList<Step> steps;

  // Connect, then answer until the component sends nothing more.
  void run(Quorvane& q) {
    q.Connect();
    m_net.bnls().raiseConnected();
    steps.append(connected(Sock::BNLS));
    for (bool busy = true; busy;) {
      busy = false;
      FakeSocket& bnls = m_net.bnls();
      FakeSocket& bnet = m_net.bnet();
      if (bnet.connects > m_bnetConnects) {
        m_bnetConnects = bnet.connects;
        bnet.raiseConnected();
        steps.append(connected(Sock::Bnet));
        busy = true;
      }
      while (m_bnlsSeen < bnls.sends.size()) {
        const QByteArray message = bnls.sends[m_bnlsSeen++];
        answerBNLS(static_cast<quint8>(message[2]), message.mid(3));
        busy = true;
      }
      while (m_bnetSeen < bnet.sends.size()) {
        const QByteArray frame = bnet.sends[m_bnetSeen++];
        if (frame.size() >= 4) answerBnet(static_cast<quint8>(frame[1]), frame.mid(4));
        busy = true;
      }
    }
  }

private:
  void answerBNLS(quint8 id, const QByteArray& body) {
    const auto serverToken = static_cast<quint32>(m_a.serverToken);
    const auto block = [&](const QByteArray& key) {
      return quorvane::keyBlock(key, kClientToken, serverToken).value();
    };
    QByteArray reply;
    switch (id) {
      case 0x0E: reply = authorizeReply(m_a); break;
      case 0x0F: reply = bnlsFrame(0x0F, dw(0)); break;
      case 0x0D: reply = bnlsFrame(0x0D, dw(1)); break;
      case 0x1A: reply = versionCheckReply(); break;
      case 0x01: reply = bnlsFrame(0x01, dw(1) + dw(kClientToken) + block(zeroTerminated(body.mid(4))[0])); break;
      case 0x0C: {
        const QByteArrayList keys = zeroTerminated(body.mid(13));
        reply = bnlsFrame(
            0x0C, dw(0) + hex("02 02") + dw(3) + dw(kClientToken) + block(keys[0]) + dw(kClientToken) + block(keys[1]));
        break;
      }
      case 0x0B: reply = hashReply(quorvane::singlePasswordHash(body.mid(8))); break;
      case 0x02: {
        const QByteArrayList fields = zeroTerminated(body);
        m_bnlsLogon = std::make_unique<NlsClient>(revisionOf(m_row), fields[0], fields[1], kPrivateValue);
        reply = bnlsFrame(0x02, m_bnlsLogon->A());
        break;
      }
      case 0x03: reply = bnlsFrame(0x03, m_bnlsLogon->proof(body)); break;
      case 0x04: {
        const QByteArrayList fields = zeroTerminated(body);
        reply = bnlsFrame(0x04, quorvane::nls::creationValues(revisionOf(m_row), fields[0], fields[1], kSalt));
        break;
      }
      default: return;
    }
    m_net.bnls().feed(reply);
    steps.append(feed(Sock::BNLS, reply));
  }

  void answerBnet(quint8 id, const QByteArray& payload) {
    QByteArray reply;
    switch (id) {
      case 0x50: {
        const QByteArray info = authInfo(m_a);
        reply = info.left(4) + dw(m_row.logonType) + info.mid(8);
        break;
      }
      case 0x51: reply = statusReply(0x51, 0); break;
      case 0x3A: reply = statusReply(0x3A, m_exists ? 0 : 1); break;
      case 0x2A:
        m_exists = true;
        reply = statusReply(0x2A, 1);
        break;
      case 0x31: reply = statusReply(0x31, 1); break;
      case 0x52:
        m_exists = true;
        m_salt = payload.left(32);
        m_verifier = payload.mid(32, 32);
        reply = statusReply(0x52, 0);
        break;
      case 0x53:
        if (!m_exists) {
          reply = statusReply(0x53, 1);
          break;
        }
        m_A = payload.left(32);
        m_srp = std::make_unique<NlsServer>(static_cast<int>(revisionOf(m_row)), m_a.username, m_salt, m_verifier,
                                            kServerSecret);
        reply = bnetFrame(0x53, dw(0) + m_salt + m_srp->B());
        break;
      case 0x54: {
        const QByteArray M2 = m_srp->check(m_A, payload);
        reply = bnetFrame(0x54, M2.isEmpty() ? dw(2) + QByteArray(20, '\0') + nt("") : dw(0) + M2 + nt(""));
        break;
      }
      case 0x34: reply = bnetFrame(0x34, dw(0) + dw(1) + dw(1) + nt(m_a.realm) + nt("a realm")); break;
      case 0x3E: reply = realmLogonReply(m_a); break;
      case 0x0A: reply = enterChatReply(m_a.username, m_a.product, m_a.username); break;
      default: return;
    }
    m_net.bnet().feed(reply);
    steps.append(feed(Sock::Bnet, reply));
  }

  FakeNet& m_net;
  Row m_row;
  Account m_a;
  std::unique_ptr<NlsClient> m_bnlsLogon;  // BNLS's side of the 0x02/0x03 pair
  bool m_exists = true;
  QByteArray m_salt, m_verifier, m_A;
  std::unique_ptr<NlsServer> m_srp;
  qsizetype m_bnlsSeen = 0, m_bnetSeen = 0;
  int m_bnetConnects = 0;
};

struct Outcome {
  QByteArray toChatServer;
  QByteArray toBNLS;
  QByteArrayList events;
};

Outcome logOn(const Row& row, bool localHashing) {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  const Account a = accountFor(row);
  apply(q, a);
  q.setLocalHashing(localHashing);
  quorvane::LocalHashingState& fixed = quorvane::sessionOf(q).local;
  fixed.fixedClientToken = kClientToken;
  fixed.fixedSalt = kSalt;
  fixed.fixedPrivateValue = kPrivateValue;
  Servers servers(net, row, a);
  servers.run(q);
  if (localHashing) {
    using namespace kit::fuzz;
    const quint8 setup = kLocalHashing | (a.changePassword ? kChangePassword : 0) | (a.useRealm ? kUseRealm : 0);
    writeFuzzSeed(net, servers.steps, setup, true);
  }
  return {net.bnet().written, net.bnls().written, events.lines};
}

QList<Row> everyPath() {
  QList<Row> rows;
  for (const char* product : {"RATS", "PXES", "NB2W", "VD2D", "PX2D"})
    for (Path path : {Path::Logon, Path::Creation, Path::Change}) rows.append({product, path});
  rows += {{"VD2D", Path::Realm}, {"PX2D", Path::Realm}};
  for (quint32 logonType : {2u, 1u, 0u})
    for (Path path : {Path::Logon, Path::Creation}) rows.append({"3RAW", path, logonType});
  return rows;
}

std::string rowName(const ::testing::TestParamInfo<Row>& info) { return nameOf(info.param); }

struct EveryPath : ::testing::TestWithParam<Row> {};

TEST_P(EveryPath, ChatServerGetsWhatTheBnlsPathSends) {
  const Row& row = GetParam();
  const Outcome viaBNLS = logOn(row, false);
  const Outcome local = logOn(row, true);
  EXPECT_EQ(local.toChatServer, viaBNLS.toChatServer);
  EXPECT_EQ(local.events, viaBNLS.events);
  // Both got through: into chat, or for the realm path up to the realm's address.
  EXPECT_TRUE(local.events.contains("LogonEvent\t2")) << ::testing::PrintToString(local.events);
  const Account a = accountFor(row);
  const auto serverToken = static_cast<quint32>(a.serverToken);
  if (row.path == Path::Realm)
    EXPECT_TRUE(local.toChatServer.endsWith(bnetFrame(
        0x3E, dw(kClientToken) + quorvane::composedPasswordHash("mirelstu", kClientToken, serverToken) + nt(a.realm))));
  else
    EXPECT_EQ(local.events.last(), "LoggedOnAs\talpha\talpha\t" + row.product);
}

// Every form a secret could take on the wire: as typed, normalised, in either
// case, and the password hashes that stand for the passwords.
TEST_P(EveryPath, NothingOfThePasswordsOrKeysReachesBNLS) {
  const Row& row = GetParam();
  const Account a = accountFor(row);
  const QByteArray toBNLS = logOn(row, true).toBNLS;
  QByteArrayList secrets;
  for (const QByteArray& secret : {a.password, a.newPassword, a.cdkey, a.lodkey}) {
    const QByteArray normalised = QByteArray(secret).replace('-', "").replace(' ', "");
    secrets += {secret, secret.toUpper(), secret.toLower(), normalised, normalised.toUpper(), normalised.toLower()};
  }
  secrets += {quorvane::singlePasswordHash(a.password), quorvane::singlePasswordHash(a.newPassword)};
  for (const QByteArray& secret : secrets) EXPECT_FALSE(toBNLS.contains(secret)) << secret.toStdString();

  // Only authorization, the NLS revision and the version check were asked.
  QByteArray asked;
  for (qsizetype at = 0; at + 3 <= toBNLS.size();) {
    asked.append(toBNLS[at + 2]);
    at += static_cast<quint8>(toBNLS[at]) | static_cast<quint8>(toBNLS[at + 1]) << 8;
  }
  EXPECT_EQ(asked.toHex(' '), row.product == "3RAW" ? "0e 0f 0d 1a" : "0e 0f 1a");
}

INSTANTIATE_TEST_SUITE_P(LocalHashing, EveryPath, ::testing::ValuesIn(everyPath()), rowName);

struct LocalLogon : ::testing::Test {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};

  void start(const Account& a) {
    apply(q, a);
    q.setLocalHashing(true);
    q.Connect();
    events.take();  // BNLSConnecting
  }
};

// BNLS gets the keys as they would be typed on the box: upper case, no separators.
TEST_F(LocalLogon, TypedKeysReachBnlsNormalised) {
  for (const char* product : {"RATS", "PX2D"}) {
    Account typed;
    typed.product = product;
    typed.cdkey = "2068-4420 3841-5";
    typed.lodkey = "abcd-efgh-ijkl-mnop";
    Account normalised = typed;
    normalised.cdkey = "2068442038415";
    normalised.lodkey = "ABCDEFGHIJKLMNOP";
    FakeNet fakes;
    Quorvane c{fakes.factory()};
    EventRecorder recorded{c};
    apply(c, typed);
    c.Connect();
    recorded.take();
    EXPECT_TRUE(play(fakes, recorded, authorization(normalised) + through(versionCheck(normalised), "CD-key request")))
        << product;
  }
}

// Nothing is sent, not even to BNLS: the host hears at once what is wrong,
// without the key's characters.
TEST_F(LocalLogon, MalformedKeysAreRefusedAtConnect) {
  struct Case {
    const char* product;
    const char* cdkey;
    const char* lodkey;
    const char* description;
  };
  const Case cases[] = {
      {"RATS", "", "", "The CD-key is not 13, 16 or 26 characters long."},
      {"RATS", "2068-4420-3841", "", "The CD-key is not 13, 16 or 26 characters long."},
      {"NB2W", "4x2e-v76j-n6kk-hnm1", "", "The CD-key holds a character that no key of its length has."},
      {"RATS", "2068442038416", "", "The CD-key fails its check: a character is mistyped."},
      {"3RAW", "HTGVXRBFBDWVMB9BB9YDK4JYF0", "", "The CD-key holds a character that no key of its length has."},
      {"PX2D", "4X2EV76JN6KKHNMC", "ZMCHH9C4T72MKPPB",
       "The Lord of Destruction CD-key fails its check: a character is mistyped."},
      {"PX2D", "4X2EV76JN6KKHNMC", "", "The Lord of Destruction CD-key is not 13, 16 or 26 characters long."},
  };
  for (const Case& c : cases) {
    FakeNet fakes;
    Quorvane component{fakes.factory()};
    EventRecorder recorded{component};
    Account a;
    a.product = c.product;
    a.cdkey = c.cdkey;
    a.lodkey = c.lodkey;
    apply(component, a);
    component.setLocalHashing(true);
    component.Connect();
    EXPECT_EQ(recorded.lines,
              (QByteArrayList{"BNLSDataError\t1", "LogonFailed\tCDKeyMalformed\t" + QByteArray(c.description)}))
        << c.product << " " << c.cdkey;
    EXPECT_EQ(fakes.log, QStringList{}) << "nothing connects";

    // Without local hashing BNLS judges the key: the logon starts.
    component.setLocalHashing(false);
    recorded.take();
    component.Connect();
    EXPECT_EQ(recorded.lines, QByteArrayList{"BNLSConnecting"});
  }
}

// A key changed after Connect is checked again when packet 0x51 is due.
TEST_F(LocalLogon, KeyChangedAfterConnectIsRefusedBeforeTheKeyCheck) {
  Account a = accountFor({"RATS", Path::Logon});
  start(a);
  q.setCDKey("2068442038416");
  QList<Step> steps = authorization(a) + through(versionCheck(a), "BNLS 0x1A");
  steps += {feed(Sock::BNLS, versionCheckReply()), event("BNLSDataError\t1"),
            event("LogonFailed\tCDKeyMalformed\tThe CD-key fails its check: a character is mistyped.")};
  EXPECT_TRUE(play(net, events, steps));
}

// A BNLS reply to a request local hashing never sends is not acted on.
TEST_F(LocalLogon, UnaskedBnlsRepliesAreIgnored) {
  Account a = accountFor({"PX2D", Path::Logon});
  start(a);
  ASSERT_TRUE(play(net, events, authorization(a) + through(versionCheck(a), "BNLS 0x1A")));
  net.bnet().takeWritten();
  net.bnls().takeWritten();
  events.take();
  for (const QByteArray& reply : {keyHashReply(a), hashReply(hashOf('h')),
                                  bnlsFrame(0x01, dw(1) + dw(5) + keyBlock('x')), bnlsFrame(0x02, QByteArray(32, 'A')),
                                  bnlsFrame(0x03, QByteArray(20, 'M')), bnlsFrame(0x04, QByteArray(64, 'V'))})
    net.bnls().feed(reply);
  EXPECT_EQ(net.bnet().written, QByteArray());
  EXPECT_EQ(net.bnls().written, QByteArray());
  EXPECT_EQ(events.lines, QByteArrayList{});
}

// The Warcraft III logon up to the server's 0x53 reply with salt and B, the
// component's private value fixed.
struct Warcraft3Logon {
  FakeNet net;
  Quorvane q{net.factory()};
  EventRecorder events{q};
  Account a = accountFor({"3RAW", Path::Logon});
  NlsServer server{2, a.username, kSalt, quorvane::nls::verifier(NlsRevision::Two, a.username, a.password, kSalt),
                   kServerSecret};
  QByteArray A = NlsClient(NlsRevision::Two, a.username, a.password, kPrivateValue).A();

  // The proof M1 the component sends in 0x54, if it sends one.
  QByteArray upToTheProof(const QByteArray& B) {
    apply(q, a);
    q.setLocalHashing(true);
    quorvane::sessionOf(q).local.fixedPrivateValue = kPrivateValue;
    q.Connect();
    net.bnls().raiseConnected();
    net.bnls().feed(authorizeReply(a) + bnlsFrame(0x0F, dw(0)) + bnlsFrame(0x0D, dw(1)));
    net.bnet().raiseConnected();
    net.bnet().feed(authInfo(a));
    net.bnls().feed(versionCheckReply());
    net.bnet().takeWritten();
    net.bnet().feed(statusReply(0x51, 0));
    EXPECT_EQ(net.bnet().takeWritten(), bnetFrame(0x53, A + nt(a.username)));
    events.take();
    net.log.clear();
    net.bnet().feed(bnetFrame(0x53, dw(0) + kSalt + B));
    return net.bnet().takeWritten().mid(4);
  }
};

TEST(LocalWarcraft3, ServerThatProvesTheAccountLogsOn) {
  Warcraft3Logon w;
  const QByteArray M1 = w.upToTheProof(w.server.B());
  const QByteArray M2 = w.server.check(w.A, M1);
  ASSERT_EQ(M2.size(), 20) << "the server refused the proof";
  w.net.bnet().feed(bnetFrame(0x54, dw(0x0E) + M2 + nt("")));
  EXPECT_EQ(w.events.lines, QByteArrayList{"LogonEvent\t2"});
  EXPECT_EQ(w.net.bnet().takeWritten(), bnetFrame(0x0A, nt(w.a.username) + nt("")) + bnetFrame(0x0B, w.a.product) +
                                            bnetFrame(0x0C, dw(1) + nt("L")));
}

// A server that accepts without proving it knows the verifier is not the
// account's, nor one that sends a B that gives away the session key: the logon
// fails at once, both connections close, BNLS first, and LogonFailed says why.
TEST(LocalWarcraft3, ServerThatCannotProveTheAccountIsLeft) {
  const QByteArray modulus = QByteArray::fromHex("87c7238565f61612d91232c7786c977e55b592a08cb68621031899618b1afff8");
  enum Fault { ForgedM2, NoM2, ZeroB, ModulusB };
  for (Fault fault : {ForgedM2, NoM2, ZeroB, ModulusB}) {
    Warcraft3Logon w;
    const QByteArray B = fault == ZeroB ? QByteArray(32, '\0') : fault == ModulusB ? modulus : w.server.B();
    const QByteArray M1 = w.upToTheProof(B);
    if (fault == ForgedM2 || fault == NoM2) {
      QByteArray M2 = w.server.check(w.A, M1);
      ASSERT_EQ(M2.size(), 20);
      M2[0] = static_cast<char>(M2[0] ^ 1);
      w.net.bnet().feed(bnetFrame(0x54, fault == ForgedM2 ? dw(0) + M2 + nt("") : dw(0)));
    } else {
      EXPECT_EQ(M1, QByteArray()) << "no proof for a B that no server holding the account sends";
    }
    const QByteArray why =
        fault == ForgedM2 || fault == NoM2
            ? "The chat server accepted the logon of the account \"" + w.a.username +
                  "\" without proving that it holds the account (packet 0x54 carries a wrong proof); the connections "
                  "were closed."
            : "The chat server sent a server key (packet 0x53) that no server holding the account \"" + w.a.username +
                  "\" would send; the connections were closed.";
    EXPECT_EQ(w.events.lines, (QByteArrayList{"LogonEvent\t1", "LogonFailed\tServerUnproven\t" + why})) << fault;
    EXPECT_EQ(w.net.log, (QStringList{"bnls close", "bnet close"})) << fault;
    EXPECT_EQ(w.net.bnet().takeWritten(), QByteArray()) << fault;
  }
}

// Events raised by local hashing tell whether the host kept the component.
TEST(LocalHashingEvents, HostMayDeleteTheComponentFromTheirEvents) {
  {
    FakeNet net;
    QPointer<Quorvane> q = new Quorvane(net.factory());
    EventRecorder events{*q};
    QObject::connect(q, &Quorvane::BNLSDataError, q, [&q] { delete q.data(); });
    q->setLocalHashing(true);
    q->setCDKey("not a key");
    q->Connect();
    EXPECT_TRUE(q.isNull());
    EXPECT_EQ(events.lines, QByteArrayList{"BNLSDataError\t1"});
  }
  {
    FakeNet net;
    QPointer<Quorvane> q = new Quorvane(net.factory());
    const Account a = accountFor({"3RAW", Path::Logon});
    apply(*q, a);
    q->setLocalHashing(true);
    QObject::connect(q, &Quorvane::LogonEvent, q, [&q] { delete q.data(); });
    q->Connect();
    net.bnls().raiseConnected();
    net.bnls().feed(authorizeReply(a) + bnlsFrame(0x0F, dw(0)));
    net.bnet().raiseConnected();
    net.bnet().feed(authInfo(a));
    net.bnls().feed(versionCheckReply());
    net.log.clear();
    net.bnet().feed(statusReply(0x51, 0) + bnetFrame(0x53, dw(0) + kSalt + QByteArray(32, '\0')));
    EXPECT_TRUE(q.isNull());
    // Only the closes of the component going away; none of the failed logon's after them.
    EXPECT_EQ(net.log, (QStringList{"bnet close", "bnls close", "realm close"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
