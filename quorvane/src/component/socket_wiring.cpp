// SPDX-License-Identifier: LGPL-3.0-or-later
#include "component/socket_wiring.h"

#include "component/bnet_dispatch.h"
#include "component/quorvane_private.h"
#include "logon/bnls_conversation.h"
#include "logon/logon_outcome.h"
#include "logon/logon_replies.h"
#include "logon/realm_conversation.h"
#include "logon/refusal_texts.h"

namespace quorvane {

namespace {

// After a connection's own `disconnected` or `failed` event: the end of a
// logon that needed that connection, unless the host destroyed the component
// from inside the event.
template <typename Raise>
void lose(QuorvanePrivate& d, SocketRole role, Raise raiseConnectionEvent,
          const std::optional<SocketFailure>& failure = std::nullopt) {
  const quint32 attempt = d.session.progress.attempt;
  if (!raiseConnectionEvent()) return;
  (void)logonConnectionLost(d.session, attempt, role, failure);
}

QByteArray describeInvalidFrame(SocketRole role, const Reassembler& in, const QByteArray& header) {
  switch (role) {
    case SocketRole::Bnet: return impossibleFrame("chat", "packet", in.idOf(header), in.lengthOf(header));
    case SocketRole::BNLS: return impossibleFrame("BNLS", "message", in.idOf(header), in.lengthOf(header));
    case SocketRole::Realm: break;
  }
  return impossibleFrame("realm", "message", in.idOf(header), in.lengthOf(header));
}

// Reads what the socket received and hands each whole frame to the handler,
// which returns whether the component still exists. A length no frame can have
// ends the connection: the socket is closed, InvalidFrame says why, the host
// hears `disconnected` as if the server had closed it, and a logon that needed
// the connection fails as on any reply it cannot go on from.
template <typename Handler>
void pump(QuorvanePrivate& d, SocketRole role, Socket& socket, Reassembler& in, Handler handle,
          void (Quorvane::*disconnected)()) {
  in.append(socket.readAll());
  QByteArray frame;
  for (;;) {
    const Reassembler::Result r = in.next(frame);
    if (r == Reassembler::Result::NeedMore) return;
    if (r == Reassembler::Result::Invalid) {
      socket.close();
      const QByteArray why = describeInvalidFrame(role, in, frame);
      const quint32 attempt = d.session.progress.attempt;
      if (!d.relay.raise(&Quorvane::InvalidFrame, why) || !d.relay.raise(disconnected)) return;
      (void)logonStreamInvalid(d.session, attempt, role, why);
      return;
    }
    if (!handle(frame)) return;  // the host destroyed the component from an event
  }
}

// One connection's notifications: whole frames to the handler; a close by the
// peer, or a stream that cannot be valid, raises `disconnected`; an error
// raises `failed` and then closes the socket, unless the host destroyed the
// component meanwhile.
template <typename OnConnected, typename Handler>
void wireStream(QuorvanePrivate& d, SocketRole role, Socket& socket, Reassembler& in, OnConnected onConnected,
                Handler handle, void (Quorvane::*disconnected)(), void (Quorvane::*failed)(qint16, const QByteArray&)) {
  QuorvanePrivate* p = &d;
  QObject::connect(&socket, &Socket::connected, &d.q, onConnected);
  QObject::connect(&socket, &Socket::dataArrived, &d.q,
                   [p, role, &socket, &in, handle, disconnected] { pump(*p, role, socket, in, handle, disconnected); });
  QObject::connect(&socket, &Socket::closedByPeer, &d.q, [p, role, disconnected] {
    lose(*p, role, [p, disconnected] { return p->relay.raise(disconnected); });
  });
  QObject::connect(&socket, &Socket::error, &d.q, [p, role, &socket, failed](qint16 number, const QByteArray& text) {
    const SocketFailure failure{number, text, socket.failedAtProxy()};
    lose(
        *p, role,
        [p, &socket, failed, &failure] {
          if (!p->relay.raise(failed, failure.number, failure.text)) return false;
          socket.close();
          return true;
        },
        failure);
  });
}

}  // namespace

void wireSockets(QuorvanePrivate& d) {
  Session& s = d.session;
  QuorvanePrivate* p = &d;
  wireStream(
      d, SocketRole::Bnet, *s.wsBnet, s.bnetIn,
      [p] {
        p->session.wsBnet->send(QByteArray(1, '\x01'));  // the protocol byte
        sendLogonInformation(p->session);
        (void)p->relay.raise(&Quorvane::BnetConnected);
      },
      [p](const QByteArray& frame) { return handleBnetPacket(*p, frame); }, &Quorvane::BnetDisconnected,
      &Quorvane::BnetError);
  wireStream(
      d, SocketRole::BNLS, *s.wsBNLS, s.bnlsIn, [p] { (void)onBNLSConnected(p->session); },
      [p](const QByteArray& message) { return handleBNLSMessage(p->session, message); }, &Quorvane::BNLSDisconnected,
      &Quorvane::BNLSError);
  wireStream(
      d, SocketRole::Realm, *s.wsRealm, s.realmIn, [p] { (void)onRealmConnected(p->session); },
      [p](const QByteArray& message) { return handleRealmMessage(p->session, message); }, &Quorvane::RealmDisconnected,
      &Quorvane::RealmError);
}

}  // namespace quorvane
