// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/fake_socket.h"

using quorvane::SocketState;

namespace kit {

bool FakeSocket::connectTo(const QByteArray& h, quint16 p) {
  if (m_state != SocketState::Closed) return false;
  host = h;
  port = p;
  ++connects;
  m_state = SocketState::Connecting;
  m_log->append(m_name + " connect " + QString::fromLatin1(h) + ":" + QString::number(p));
  return true;
}

void FakeSocket::close() {
  ++closes;
  m_state = SocketState::Closed;
  m_incoming.clear();
  m_log->append(m_name + " close");
}

void FakeSocket::send(const QByteArray& bytes) {
  written.append(bytes);
  sends.append(bytes);
}

QByteArray FakeSocket::readAll() {
  QByteArray out;
  out.swap(m_incoming);
  return out;
}

void FakeSocket::raiseConnected() {
  m_state = SocketState::Connected;
  emit connected();
}

void FakeSocket::feed(const QByteArray& bytes) {
  m_incoming.append(bytes);
  emit dataArrived();
}

void FakeSocket::raiseClosedByPeer() {
  m_state = SocketState::Closed;
  emit closedByPeer();
}

void FakeSocket::raiseError(qint16 number, const QByteArray& text) { emit error(number, text); }

QByteArray FakeSocket::takeWritten() {
  QByteArray out;
  out.swap(written);
  sends.clear();
  return out;
}

quorvane::SocketFactory FakeNet::factory() {
  return [this](quorvane::SocketRole role) -> std::unique_ptr<quorvane::Socket> {
    auto make = [this](const char* name, FakeSocket*& slot) {
      auto s = std::make_unique<FakeSocket>(name, &log);
      slot = s.get();
      return s;
    };
    switch (role) {
      case quorvane::SocketRole::BNLS: return make("bnls", m_bnls);
      case quorvane::SocketRole::Bnet: return make("bnet", m_bnet);
      default: return make("realm", m_realm);
    }
  };
}

}  // namespace kit
