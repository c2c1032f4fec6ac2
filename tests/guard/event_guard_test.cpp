// SPDX-License-Identifier: GPL-3.0-or-later
// A host may delete its component, or call Disconnect, or Disconnect then
// Connect, from inside any event. Each row provokes one event the way a server
// would and acts from inside it; under AddressSanitizer any touch of the freed
// component fails the run. These tests use the component only as a host does,
// through the shared library.

#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "kit/scripted_peer.h"
#include "kit/wait.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaMethod>
#include <QPointer>

#include <functional>
#include <memory>

using namespace kit;
using namespace kit::logon;

namespace {

enum class Act { Delete, Disconnect, Reconnect };

// Hears every event of one component and acts once, inside the first event of
// the chosen name.
class Host : public QObject {
  Q_OBJECT
public:
  Host(Quorvane* q, QByteArray target, Act act) : m_q(q), m_target(std::move(target)), m_act(act) {
    const QMetaObject& meta = Quorvane::staticMetaObject;
    const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("onEvent()"));
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
      if (meta.method(i).methodType() == QMetaMethod::Signal) connect(q, meta.method(i), this, slot);
  }
  bool acted = false;
  QPointer<Quorvane> component() const { return m_q; }

public slots:
  void onEvent() {
    if (acted || !m_q || m_q->metaObject()->method(senderSignalIndex()).name() != m_target) return;
    acted = true;
    switch (m_act) {
      case Act::Delete: delete m_q.data(); break;
      case Act::Disconnect: m_q->Disconnect(); break;
      case Act::Reconnect:
        m_q->Disconnect();
        m_q->Connect();
        break;
    }
  }

private:
  QPointer<Quorvane> m_q;
  QByteArray m_target;
  Act m_act;
};

// What a server does, step by step; `call` steps stand for the host's own requests.
struct ServerStep {
  Sock sock = Sock::Bnet;
  // AnswerProfile: the answer to the last profile request, under its ID, with `bytes` as the values.
  enum Kind { Connect, Feed, Close, Error, Call, AnswerProfile } kind = Feed;
  QByteArray bytes;
  std::function<void(Quorvane&)> call;
};
using Scenario = QList<ServerStep>;

Scenario serverSide(const QList<Step>& steps) {
  Scenario out;
  for (const Step& s : steps) {
    if (s.kind == Step::Connected) out.append({s.sock, ServerStep::Connect, {}, {}});
    if (s.kind == Step::Feed) out.append({s.sock, ServerStep::Feed, s.bytes, {}});
    if (s.kind == Step::PeerClose) out.append({s.sock, ServerStep::Close, {}, {}});
  }
  return out;
}
ServerStep feedOf(Sock sock, const QByteArray& bytes) { return {sock, ServerStep::Feed, bytes, {}}; }
ServerStep errorOf(Sock sock) { return {sock, ServerStep::Error, {}, {}}; }
ServerStep closeOf(Sock sock) { return {sock, ServerStep::Close, {}, {}}; }
ServerStep call(std::function<void(Quorvane&)> f) { return {Sock::Bnet, ServerStep::Call, {}, std::move(f)}; }

const QByteArray kStat = "RATS 0 0 0 0 0 0 0 0 RATS";

// Every chat event twice in one read, so a handler that goes on after the
// first would touch the freed component.
QByteArray everyChatEventTwice() {
  QByteArray bytes;
  for (quint32 id : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u, 18u, 19u, 23u, 99u})
    for (int i = 0; i < 2; ++i) bytes += chatEventFrame(id, 0, 10, "user" + QByteArray::number(i), kStat);
  return bytes;
}

// Battle.net path: the whole logon, then everything a chat server sends in chat,
// then the sockets fail and close.
Scenario chatScenario() {
  Scenario s = serverSide(fullLogon(Account{}));
  s += call([](Quorvane& q) { q.RequestKey("someone", {"a", "b", "c"}); });
  s += ServerStep{Sock::Bnet, ServerStep::AnswerProfile, nt("someone") + nt("1") + nt("2") + nt("3"), {}};
  s += feedOf(Sock::Bnet, bnetFrame(0x0B, nt("One") + nt("Two") + nt("")) +
                              bnetFrame(0x15, QByteArray(16, '\0') + nt("ad.png") + nt("link")));
  s += feedOf(Sock::Bnet, everyChatEventTwice());
  s += errorOf(Sock::Bnet);
  s += closeOf(Sock::Bnet);
  s += errorOf(Sock::BNLS);
  s += closeOf(Sock::BNLS);
  return s;
}

// Friends and clans: the host asks, then every friend and clan packet is
// answered twice in one read.
Scenario friendsAndClans() {
  Scenario s = serverSide(fullLogon(Account{}));
  s += call([](Quorvane& q) {
    q.RequestFriendsList();
    q.RequestClanMembers();                     // cookie 1
    q.RequestClanMOTD();                        // 2
    q.InviteToClan("someone");                  // 3
    q.RequestClanMemberInfo("SwZ", "someone");  // 4
  });
  const QByteArray state = hex("01 02") + "3RAW" + nt("Lobby");
  const QByteArray tag = dw(0x53775A00);
  QByteArray frames;
  for (int i = 0; i < 2; ++i) {
    frames += bnetFrame(0x65, hex("01") + nt("one") + state) + bnetFrame(0x66, hex("00") + state) +
              bnetFrame(0x67, nt("two") + state) + bnetFrame(0x69, hex("01 00")) + bnetFrame(0x68, hex("00")) +
              bnetFrame(0x75, hex("00") + tag + hex("04")) +
              bnetFrame(0x7D, dw(1) + hex("01") + nt("boss") + hex("04 01") + nt("")) +
              bnetFrame(0x7C, dw(2) + dw(0) + nt("hi")) + bnetFrame(0x77, dw(3) + hex("00")) +
              bnetFrame(0x82, dw(4) + hex("0C")) + bnetFrame(0x79, dw(9) + tag + nt("Sub War") + nt("boss")) +
              bnetFrame(0x7F, nt("boss") + hex("04 01") + nt("")) + bnetFrame(0x7E, nt("boss")) +
              bnetFrame(0x81, hex("01 02") + nt("boss"));
  }
  s += feedOf(Sock::Bnet, frames);
  return s;
}

// Realm path: the logon through the realm server, which then fails and closes.
Scenario realmScenario() {
  Account a;
  a.product = "PX2D";
  a.useRealm = true;
  Scenario s = serverSide(fullLogon(a));
  s += errorOf(Sock::Realm);
  s += closeOf(Sock::Realm);
  return s;
}

// BNLS refuses the version check, twice in one read: the logon fails after the first.
Scenario refusedVersionCheck() {
  const Account a;
  Scenario s = serverSide(authorization(a));
  s += {Sock::Bnet, ServerStep::Connect, {}, {}};
  s += feedOf(Sock::Bnet, authInfo(a));
  s += feedOf(Sock::BNLS, bnlsFrame(0x1A, dw(0) + dw(0x51564331)) + bnlsFrame(0x1A, dw(0) + dw(0x51564331)));
  return s;
}

// A password change the server accepts.
Scenario passwordChange() {
  Account a;
  a.changePassword = true;
  Scenario s = serverSide(authorization(a) + versionCheck(a));
  for (char tag : {'p', 'd', 'n'}) s += feedOf(Sock::BNLS, hashReply(hashOf(tag)));
  s += feedOf(Sock::Bnet, statusReply(0x31, 1) + statusReply(0x3A, 0));
  return s;
}

// A line queued in chat waits for the credits the "/join" took, then leaves
// from the send queue's timer; the call waits for it, or for the host's act.
Scenario sendQueue() {
  Scenario s = serverSide(fullLogon(Account{}));
  s += call([](Quorvane& q) {
    const QPointer<Quorvane> alive(&q);
    const auto emptied = std::make_shared<bool>(false);
    QObject::connect(&q, &Quorvane::SendQueueChanged, [emptied](qint32 waiting) {
      if (waiting == 0) *emptied = true;
    });
    q.setSendQueue(true);
    q.Send("one");
    if (alive) q.SendChat("two", 7);
    waitUntil([&] { return *emptied || !alive; });
  });
  return s;
}

// A frame length no frame can have, while the logon waits for the chat
// server's first reply: InvalidFrame, BnetDisconnected, LogonFailed.
Scenario impossibleFrame() {
  const Account a;
  Scenario s = serverSide(authorization(a) + versionCheck(a).mid(0, 3));
  s += feedOf(Sock::Bnet, hex("FF 50 03 00 00"));
  return s;
}

// A line the full send queue has no room for.
Scenario fullSendQueue() {
  return {call([](Quorvane& q) {
    q.setSendQueue(true);
    for (qint32 i = 0; i <= Quorvane::SendQueueLimit; ++i) q.Send("line");
  })};
}

Scenario droppedText() {
  return {call([](Quorvane& q) {
    q.setSendQueue(true);
    q.SendChat("waits for a logon", 7);
    q.ClearSendQueue();
  })};
}

Scenario simulated() {
  return {call([](Quorvane& q) {
    QByteArray type = "TALK", text = "hi";
    q.SimulateEvent(1, type, text, "someone");
  })};
}

struct Row {
  const char* event;
  Scenario (*scenario)();
};

const Row kRows[] = {
    {"BNLSConnected", chatScenario},
    {"BNLSAuthEvent", chatScenario},
    {"BnetConnecting", chatScenario},
    {"BnetConnected", chatScenario},
    {"Debugger", chatScenario},
    {"VersionCheck", chatScenario},
    {"LogonEvent", chatScenario},
    {"LoggedOnAs", chatScenario},
    {"KeyReturn", chatScenario},
    {"ChannelList", chatScenario},
    {"AdBanner", chatScenario},
    {"UserInChannel", chatScenario},
    {"UserJoins", chatScenario},
    {"UserLeaves", chatScenario},
    {"WhisperFromUser", chatScenario},
    {"UserTalk", chatScenario},
    {"JoinedChannel", chatScenario},
    {"FlagsUpdate", chatScenario},
    {"WhisperToUser", chatScenario},
    {"ServerInfo", chatScenario},
    {"ServerError", chatScenario},
    {"UserEmote", chatScenario},
    {"SomethingUnknown", chatScenario},
    {"BnetError", chatScenario},
    {"BnetDisconnected", chatScenario},
    {"BNLSError", chatScenario},
    {"BNLSDisconnected", chatScenario},
    {"RealmConnected", realmScenario},
    {"RealmError", realmScenario},
    {"RealmDisconnected", realmScenario},
    {"BNLSDataError", refusedVersionCheck},
    {"PasswordChange", passwordChange},
    {"SimulatedEvent", simulated},
    {"SendQueueChanged", sendQueue},
    {"QueuedLineSent", sendQueue},
    {"LogonFailed", refusedVersionCheck},
    {"InvalidFrame", impossibleFrame},
    {"SendQueueFull", fullSendQueue},
    {"ChatLeft", sendQueue},
    {"ChatDropped", droppedText},
    {"FriendsList", friendsAndClans},
    {"FriendListed", friendsAndClans},
    {"FriendUpdate", friendsAndClans},
    {"FriendAdded", friendsAndClans},
    {"FriendRemoved", friendsAndClans},
    {"FriendMoved", friendsAndClans},
    {"ClanInfo", friendsAndClans},
    {"ClanMemberList", friendsAndClans},
    {"ClanMember", friendsAndClans},
    {"ClanMemberUpdate", friendsAndClans},
    {"ClanMemberRemoved", friendsAndClans},
    {"ClanRankChanged", friendsAndClans},
    {"ClanMOTD", friendsAndClans},
    {"ClanInvitation", friendsAndClans},
    {"ClanResult", friendsAndClans},
    {"ClanMemberInfo", friendsAndClans},
    {"BNLSConnecting", nullptr},
};

struct EventGuard : ::testing::TestWithParam<std::tuple<Row, Act>> {};

FakeSocket& socketOf(FakeNet& net, Sock s) {
  return s == Sock::BNLS ? net.bnls() : s == Sock::Bnet ? net.bnet() : net.realm();
}

TEST_P(EventGuard, HostActsFromInsideTheEvent) {
  const auto [row, act] = GetParam();
  FakeNet net;
  auto* q = new Quorvane(net.factory());
  Host host(q, row.event, act);
  apply(*q, Account{});
  q->Connect();  // raises BNLSConnecting
  if (row.scenario) {
    for (const ServerStep& step : row.scenario()) {
      if (!host.component()) break;  // the host deleted it: its sockets are gone too
      FakeSocket& socket = socketOf(net, step.sock);
      switch (step.kind) {
        case ServerStep::Connect: socket.raiseConnected(); break;
        case ServerStep::Feed: socket.feed(step.bytes); break;
        case ServerStep::Close: socket.raiseClosedByPeer(); break;
        case ServerStep::Error: socket.raiseError(10054, "reset"); break;
        case ServerStep::Call: step.call(*q); break;
        case ServerStep::AnswerProfile: {
          QByteArray id;
          for (const QByteArray& sent : socket.sends)
            if (sent.startsWith("\xFF\x26")) id = sent.mid(12, 4);
          socket.feed(bnetFrame(0x26, dw(1) + dw(3) + id + step.bytes));
          break;
        }
      }
    }
  }
  EXPECT_TRUE(host.acted) << row.event << " was never raised";
  EXPECT_EQ(host.component().isNull(), act == Act::Delete);
  delete host.component().data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // sockets released after the event
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<Row, Act>>& info) {
  const Act act = std::get<1>(info.param);
  return std::string(std::get<0>(info.param).event) + (act == Act::Delete       ? "Delete"
                                                       : act == Act::Disconnect ? "Disconnect"
                                                                                : "DisconnectConnect");
}

INSTANTIATE_TEST_SUITE_P(EveryEvent, EventGuard,
                         ::testing::Combine(::testing::ValuesIn(kRows),
                                            ::testing::Values(Act::Delete, Act::Disconnect, Act::Reconnect)),
                         rowName);

// The same over real sockets: the component is deleted from an event raised
// while Qt's socket is still delivering what it read, and later socket
// notifications must not reach the freed objects.
struct LoopbackGuard : ::testing::TestWithParam<const char*> {};

TEST_P(LoopbackGuard, DeletedFromInsideAnEventRaisedByARealSocket) {
  ScriptedPeer bnls, bnet, realm;
  Account a;
  a.product = "PX2D";
  a.useRealm = true;
  a.bnlsServer = bnls.address();
  a.server = bnet.address();
  a.realmAddress = QByteArray::fromHex("7F000001");
  a.realmPort = realm.port();
  scriptPeers(fullLogon(a), bnls, bnet, &realm);
  bnet.send(bnetFrame(0x0B, nt("One") + nt("Two") + nt("")) + chatEventFrame(5, 0, 0, "one", "hello") +
            chatEventFrame(5, 0, 0, "two", "hello"));
  bnet.closeConnection();
  auto* q = new Quorvane;
  Host host(q, GetParam(), Act::Delete);
  apply(*q, a);
  q->Connect();
  EXPECT_TRUE(waitUntil([&] { return host.acted; })) << GetParam() << " was never raised";
  EXPECT_TRUE(host.component().isNull());
  waitUntil([] { return false; }, 200);  // whatever Qt still delivers must find nothing freed
  delete host.component().data();
}

INSTANTIATE_TEST_SUITE_P(Events, LoopbackGuard,
                         ::testing::Values("BNLSAuthEvent", "VersionCheck", "LogonEvent", "RealmConnected",
                                           "LoggedOnAs", "ChannelList", "UserTalk", "BnetDisconnected"));

}  // namespace

#include "event_guard_test.moc"
