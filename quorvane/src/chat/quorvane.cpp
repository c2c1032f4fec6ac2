#include <quorvane/quorvane.h>

#include "bnls/bnls_client.h"
#include "chat/bnet_handler.h"
#include "chat/chat_events.h"
#include "chat/logon_packets.h"
#include "chat/profile_keys.h"
#include "chat/server_address.h"
#include "chat/session.h"
#include "realm/realm_client.h"
#include "wire/byte_functions.h"
#include "wire/product_codes.h"

#include <QMetaMethod>
#include <QPointer>

using namespace quorvane;

const QByteArray Quorvane::DefaultBNLSServer = "jbls.davnit.net";

namespace {

constexpr quint16 kBNLSPort = 9367;

// Reads what the socket received and hands each whole frame to the handler.
// A length no frame can have ends the connection: the socket is closed and the
// host hears onInvalid, as if the server had closed it.
template <typename Handler, typename Invalid>
void pump(Quorvane* q, Socket& socket, Reassembler& in, Handler handle, Invalid onInvalid) {
  in.append(socket.readAll());
  const QPointer<Quorvane> alive(q);
  QByteArray frame;
  for (;;) {
    const Reassembler::Result r = in.next(frame);
    if (r == Reassembler::Result::NeedMore) return;
    if (r == Reassembler::Result::Invalid) {
      socket.close();
      onInvalid();
      return;
    }
    handle(frame);
    if (!alive) return;  // the host destroyed the component from an event
  }
}

// One connection's notifications: whole frames to the handler; a close by the
// peer, or a stream that cannot be valid, raises `disconnected`; an error
// raises `failed` and closes the socket.
template <typename OnConnected, typename Handler>
void wireStream(Quorvane* q, Socket& socket, Reassembler& in, OnConnected onConnected, Handler handle,
                void (Quorvane::*disconnected)(), void (Quorvane::*failed)(qint16, const QByteArray&)) {
  QObject::connect(&socket, &Socket::connected, q, onConnected);
  QObject::connect(&socket, &Socket::dataArrived, q, [q, &socket, &in, handle, disconnected] {
    pump(q, socket, in, handle, [q, disconnected] { emit(q->*disconnected)(); });
  });
  QObject::connect(&socket, &Socket::closedByPeer, q, [q, disconnected] { emit(q->*disconnected)(); });
  QObject::connect(&socket, &Socket::error, q, [q, &socket, failed](qint16 number, const QByteArray& text) {
    emit(q->*failed)(number, text);
    socket.close();
  });
}

}  // namespace

Quorvane::Quorvane(QObject* parent) : Quorvane(defaultSocketFactory(), parent) {}

Quorvane::Quorvane(SocketFactory factory, QObject* parent)
    : QObject(parent), d(std::make_unique<Session>(factory)) {
  d->settings.BNLSServer = DefaultBNLSServer;
  wireSockets();
}

Quorvane::~Quorvane() {
  // A component going away raises nothing: its sockets close without a word.
  for (Socket* socket : {d->wsBnet.get(), d->wsBNLS.get(), d->wsRealm.get()}) socket->disconnect(this);
}

void Quorvane::wireSockets() {
  Session& s = *d;
  wireStream(
      this, *s.wsBnet, s.bnetIn,
      [this] {
        d->wsBnet->send(QByteArray(1, '\x01'));
        sendLogonInformation(*d);
        emit BnetConnected();
      },
      [this](const QByteArray& frame) { handleBnetPacket(*this, *d, frame); }, &Quorvane::BnetDisconnected,
      &Quorvane::BnetError);
  wireStream(
      this, *s.wsBNLS, s.bnlsIn, [this] { onBNLSConnected(*this, *d); },
      [this](const QByteArray& message) { handleBNLSMessage(*this, *d, message); }, &Quorvane::BNLSDisconnected,
      &Quorvane::BNLSError);
  wireStream(
      this, *s.wsRealm, s.realmIn, [this] { onRealmConnected(*this, *d); },
      [this](const QByteArray& message) { handleRealmMessage(*this, *d, message); }, &Quorvane::RealmDisconnected,
      &Quorvane::RealmError);
}

#define QUORVANE_PROPERTY(Type, Name)                      \
  Type Quorvane::Name() const { return d->settings.Name; } \
  void Quorvane::set##Name(Type value) { d->settings.Name = value; }
#define QUORVANE_TEXT_PROPERTY(Name)                                 \
  QByteArray Quorvane::Name() const { return d->settings.Name; }     \
  void Quorvane::set##Name(const QByteArray& value) { d->settings.Name = value; }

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

#undef QUORVANE_PROPERTY
#undef QUORVANE_TEXT_PROPERTY

bool Quorvane::Connected() const { return d->wsBnet->state() == SocketState::Connected; }

QByteArray Quorvane::makeserver(const QByteArray& data) const { return quorvane::makeserver(data); }
QByteArray Quorvane::ToHex(const QByteArray& data) const { return quorvane::ToHex(data); }
qint32 Quorvane::GetDWORD(const QByteArray& data) const { return quorvane::GetDWORD(data); }
qint32 Quorvane::GetWORD(const QByteArray& data) const { return quorvane::GetWORD(data); }
qint32 Quorvane::getverbyte() const { return quorvane::getverbyte(d->settings.Product); }
qint32 Quorvane::getbnlsbyte() const { return quorvane::getbnlsbyte(d->settings.Product); }

qint32 Quorvane::BNLSChecksum(const QByteArray& Password, qint32 ServerCode) {
  const QByteArray hex = QByteArray::number(static_cast<quint32>(ServerCode), 16).toUpper();
  return d->crc.CRC32String(Password + ("0000000" + hex).right(8));
}

void Quorvane::Connect() {
  // The old parser may still be dispatching (Connect called from a chat event);
  // it lives on until then but no longer reaches the host.
  if (d->chatbot) d->chatbot->disconnect(this);
  d->chatbot = std::make_shared<bnetchat>();
  listenToChatbot(*this, *d->chatbot);
  d->bnetIn.clear();
  d->bnlsIn.clear();
  const ServerAddress bnls = splitServerAddress(d->settings.BNLSServer, kBNLSPort);
  if (!d->wsBNLS->connectTo(bnls.host, bnls.port)) return;
  emit BNLSConnecting();
}

void Quorvane::Disconnect() {
  d->wsBnet->close();
  d->wsRealm->close();
  d->wsBNLS->close();
}

void Quorvane::Send(const QByteArray& Message) {
  d->buffer.InsertNTString(Message);
  d->buffer.SendPacket(*d->wsBnet, 0x0E);
}

void Quorvane::RequestKey(const QByteArray& Username, const QList<QByteArray>& saMyArray) {
  requestProfileKeys(*d, Username, saMyArray);
}

void Quorvane::WriteKey(const QByteArray& Username, const QList<QByteArray>& saMyArray) {
  writeProfileKeys(*d, Username, saMyArray);
}

void Quorvane::SimulateEvent(qint16 PassedControl, QByteArray& EventType, QByteArray& Message,
                             const QByteArray& Username, qint32 flags, qint32 Ping) {
  EventType = EventType.toLower();
  const QPointer<Quorvane> alive(this);
  emit SimulatedEvent(PassedControl, EventType);
  if (!alive) return;  // the host destroyed the component from the event
  raiseSimulatedChatEvent(*this, EventType, Message, Username, flags, Ping);
}

bool Quorvane::debuggerListened() const {
  return isSignalConnected(QMetaMethod::fromSignal(&Quorvane::Debugger));
}
