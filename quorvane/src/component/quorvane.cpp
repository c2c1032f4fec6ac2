// SPDX-License-Identifier: LGPL-3.0-or-later
#include <quorvane/quorvane.h>

#include "bnet/chat_packets.h"
#include "chat/profile_keys.h"
#include "component/chat_relay.h"
#include "component/friends_and_clan.h"
#include "component/quorvane_private.h"
#include "component/socket_wiring.h"
#include "component/staying_online.h"
#include "logon/bnls_reply_handlers.h"
#include "logon/local_hashing.h"
#include "logon/logon_outcome.h"
#include "logon/proxy_setting.h"
#include "net/server_address.h"
#include "wire/byte_functions.h"
#include "wire/product_codes.h"
#include "wire/tick_count.h"

#include <QMetaMethod>

using namespace quorvane;

const QByteArray Quorvane::DefaultBNLSServer = "jbls.davnit.net";

namespace {
// The port handed to splitServerAddress for the BNLS server in Connect.
constexpr quint16 kBNLSPort = 9367;
}

Quorvane::Quorvane(QObject* parent) : Quorvane(defaultSocketFactory(), parent) {}

Quorvane::Quorvane(SocketFactory factory, QObject* parent)
    : QObject(parent), d(std::make_unique<QuorvanePrivate>(*this, factory)) {
  // Every new component starts with DefaultBNLSServer; setBNLSServer can replace it before
  // Connect.
  d->session.settings.BNLSServer = DefaultBNLSServer;
  wireSockets(*d);
  wireStayingOnline(*d);
  wireFriendWatch(*d);
  QuorvanePrivate* p = d.get();
  // The logon timer's timeout goes to onLogonTimeout on the private session; its result is
  // dropped.
  connect(&d->session.progress.timer, &QTimer::timeout, this, [p] { (void)onLogonTimeout(p->session); });
}

Quorvane::~Quorvane() {
  // A component going away raises nothing: its sockets close without a word.
  // Destroyed from inside an event, it may be inside one of its sockets'
  // notifications, which goes on after the host returns: those sockets are
  // closed now and released once control is back in the event loop.
  Session& s = d->session;
  // raising() tells whether the destructor runs from inside a relayed event, which decides whether
  // the sockets may be deleted now.
  const bool fromAnEvent = d->relay.raising();
  for (std::unique_ptr<Socket>* socket : {&s.wsBnet, &s.wsBNLS, &s.wsRealm}) {
    (*socket)->disconnect(this);
    if (!fromAnEvent) continue;
    (*socket)->close();
    // release() takes the socket from its unique_ptr so it is not deleted here. deleteLater frees
    // it once the event loop has control.
    socket->release()->deleteLater();
  }
}

// The generated setters only store the value. Unlike setKeepAlive and setFriendUpdateInterval,
// they reapply no timer.
#define QUORVANE_PROPERTY(Type, Name)                              \
  Type Quorvane::Name() const { return d->session.settings.Name; } \
  void Quorvane::set##Name(Type value) { d->session.settings.Name = value; }
#define QUORVANE_TEXT_PROPERTY(Name)                                     \
  QByteArray Quorvane::Name() const { return d->session.settings.Name; } \
  void Quorvane::set##Name(const QByteArray& value) { d->session.settings.Name = value; }

QUORVANE_TEXT_PROPERTY(Server)
QUORVANE_TEXT_PROPERTY(Username)
QUORVANE_TEXT_PROPERTY(Password)
QUORVANE_TEXT_PROPERTY(NewPassword)
QUORVANE_TEXT_PROPERTY(Product)
QUORVANE_TEXT_PROPERTY(Character)
QUORVANE_TEXT_PROPERTY(CDKey)
QUORVANE_TEXT_PROPERTY(LODKey)
QUORVANE_TEXT_PROPERTY(Realm)
QUORVANE_TEXT_PROPERTY(BNLSBotID)
QUORVANE_TEXT_PROPERTY(BNLSBotPassword)
QUORVANE_TEXT_PROPERTY(HomeChannel)
QUORVANE_TEXT_PROPERTY(BNLSServer)
QUORVANE_PROPERTY(bool, UseRealm)
QUORVANE_PROPERTY(bool, ChangePassword)
QUORVANE_PROPERTY(bool, LocalHashing)
QUORVANE_PROPERTY(bool, SendQueue)
QUORVANE_PROPERTY(qint32, LogonTimeout)
QUORVANE_TEXT_PROPERTY(Proxy)

#undef QUORVANE_PROPERTY
#undef QUORVANE_TEXT_PROPERTY

qint32 Quorvane::KeepAlive() const { return d->session.settings.KeepAlive; }
void Quorvane::setKeepAlive(qint32 value) {
  d->session.settings.KeepAlive = value;
  // The keep-alive timer is reapplied at once, so a new interval or a value of 0 or less acts
  // without a reconnect.
  applyKeepAlive(*d);
}

// Only the Battle.net socket's state counts.
bool Quorvane::Connected() const { return d->session.wsBnet->state() == SocketState::Connected; }

QByteArray Quorvane::makeserver(const QByteArray& data) const { return quorvane::makeserver(data); }
QByteArray Quorvane::ToHex(const QByteArray& data) const { return quorvane::ToHex(data); }
qint32 Quorvane::GetDWORD(const QByteArray& data) const { return quorvane::GetDWORD(data); }
qint32 Quorvane::GetWORD(const QByteArray& data) const { return quorvane::GetWORD(data); }
// Read from the current Product setting, so the answer follows the last setProduct.
qint32 Quorvane::getverbyte() const { return quorvane::getverbyte(d->session.settings.Product); }
qint32 Quorvane::getbnlsbyte() const { return quorvane::getbnlsbyte(d->session.settings.Product); }

qint32 Quorvane::BNLSChecksum(const QByteArray& Password, qint32 ServerCode) {
  return quorvane::BNLSChecksum(d->session.crc, Password, ServerCode);
}

void Quorvane::Connect() {
  Session& s = d->session;
  // The old parser may still be dispatching (Connect called from a chat event);
  // it lives on until then but no longer reaches the host.
  if (s.chatbot) s.chatbot->disconnect(this);
  // Each connection gets a fresh parser, so nothing parsed on the old connection carries over.
  s.chatbot = std::make_shared<bnetchat>();
  listenToChatbot(*this, d->relay, *s.chatbot);
  // Input buffers, pending requests, the friend list and the friend watch are reset before any
  // check. A Connect refused below still leaves no state from the previous connection.
  s.bnetIn.clear();
  s.bnlsIn.clear();
  s.profileRequests.clear();  // no answer to them can come on a new connection
  s.clanRequests.clear();
  s.friends.clear();
  d->friendWatch.asked = false;
  applyFriendWatch(*d);
  if (!keysFitForLogon(s)) return;  // refused before anything is sent, or the host is gone
  if (!proxyFitForLogon(s)) return;
  const ServerAddress bnls = splitServerAddress(s.settings.BNLSServer, kBNLSPort);
  // If the BNLS socket cannot start connecting, the method returns without raising BNLSConnecting.
  if (!s.wsBNLS->connectTo(bnls.host, bnls.port)) return;
  connectionStarted(*d);
  beginLogon(s);
  (void)d->relay.raise(&Quorvane::BNLSConnecting);
}

void Quorvane::Disconnect() {
  Session& s = d->session;
  // The timer stops before the sockets close, so their closing cannot be taken as a timed-out
  // logon.
  s.progress.timer.stop();  // a logon the host ends is not one that ran out of time
  s.wsBnet->close();
  s.wsRealm->close();
  s.wsBNLS->close();
  (void)hostDisconnected(*d);
}

void Quorvane::Send(const QByteArray& Message) {
  // With SendQueue on, the line joins the queue; otherwise it goes straight out on the Battle.net
  // socket.
  if (d->session.settings.SendQueue) {
    (void)queueChatLine(*d, Message);
    return;
  }
  sendChatLine(d->session.buffer, *d->session.wsBnet, Message);
}

void Quorvane::SendChat(const QByteArray& Message, qint64 Ticket) {
  if (d->session.settings.SendQueue) {
    (void)queueChatText(*d, Message, Ticket);
    return;
  }
  (void)sendChatTextNow(*d, Message, Ticket);
}

void Quorvane::ClearSendQueue() { (void)clearSendQueue(*d); }

const qint32 Quorvane::SendQueueLimit = static_cast<qint32>(SendQueue::kLimit);
const qint32 Quorvane::SendQueueTextLimit = static_cast<qint32>(SendQueue::kTextLimit);

qint64 Quorvane::UnsentBytes() const { return d->session.wsBnet->unsentBytes(); }

void Quorvane::RequestKey(const QByteArray& Username, const QList<QByteArray>& saMyArray) {
  Session& s = d->session;
  // A request that cannot go out waits for nothing.
  if (s.wsBnet->state() != SocketState::Connected) return;
  // The request id comes from tickCount. It is recorded with the asked keys before sending, so the
  // reply can be matched to it.
  const quint32 id = s.profileRequests.newId(tickCount());
  s.profileRequests.add(id, saMyArray);
  sendProfileKeyRequest(s.buffer, *s.wsBnet, id, Username, saMyArray);
}

void Quorvane::WriteKey(const QByteArray& Username, const QList<QByteArray>& saMyArray) {
  // Unlike RequestKey, there is no connection check and nothing is recorded, since no reply is
  // awaited.
  sendProfileKeyWrite(d->session.buffer, *d->session.wsBnet, Username, saMyArray);
}

void Quorvane::SimulateEvent(qint16 PassedControl, QByteArray& EventType, QByteArray& Message,
                             const QByteArray& Username, qint32 flags, qint32 Ping) {
  // EventType is a non-const reference, so the caller's array is lowered in place, for example
  // "Talk" becomes "talk".
  EventType = EventType.toLower();
  // A false return means the component is gone, so the chat event is not raised.
  if (!d->relay.raise(&Quorvane::SimulatedEvent, PassedControl, EventType)) return;
  raiseSimulatedChatEvent(d->relay, EventType, Message, Username, flags, Ping);
}

bool Quorvane::debuggerListened() const {
  // The QMetaMethod is looked up once and kept for every later call.
  static const QMetaMethod debugger = QMetaMethod::fromSignal(&Quorvane::Debugger);
  return isSignalConnected(debugger);
}

void Quorvane::SendRemoval(const QByteArray& User, const QByteArray& Line) {
  if (d->session.settings.SendQueue) {
    (void)queueRemoval(*d, User, Line);
    return;
  }
  // Without the queue, only Line goes out.
  sendChatLine(d->session.buffer, *d->session.wsBnet, Line);
}
