// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/quota_server.h"

#include "kit/conversation.h"
#include "simulation/flood_quota.h"

#include <quorvane/quorvane.h>

#include <chrono>

namespace kit {

namespace {

qint64 steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

quint16 wordIn(const QByteArray& b, qsizetype at) {
  return static_cast<quint16>(static_cast<quint8>(at < b.size() ? b[at] : 0) |
                              (static_cast<quint8>(at + 1 < b.size() ? b[at + 1] : 0) << 8));
}

quint32 dwordIn(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<quint8>(at + i < b.size() ? b[at + i] : 0);
  return v;
}

QByteArray errorEvent(const QByteArray& text) { return chatEventFrame(0x13, 0, 0, "", text); }

// Closes after the current event has been handled, so a client is never freed
// under the code that reads its data.
void closeSoon(QTcpSocket* socket) {
  QTimer::singleShot(0, socket, [socket] { socket->disconnectFromHost(); });
}

}  // namespace

struct QuotaServer::Client {
  QPointer<QTcpSocket> socket;
  bool bnet = false;
  int connection = 0;
  QByteArray in;
  bool protocolByteSeen = false;
  bool closing = false;
  QByteArray name;
  simulation::FloodQuota quota;
};

QuotaServer::QuotaServer(int lifetimeMs, QObject* parent) : QObject(parent), m_clock(&steadyMs) {
  m_bnls.listen(QHostAddress::LocalHost, 0);
  m_bnet.listen(QHostAddress::LocalHost, 0);
  connect(&m_bnls, &QTcpServer::newConnection, this, [this] { accept(m_bnls, false); });
  connect(&m_bnet, &QTcpServer::newConnection, this, [this] { accept(m_bnet, true); });
  m_lifetime.setSingleShot(true);
  connect(&m_lifetime, &QTimer::timeout, this, [this] {
    m_bnls.close();
    m_bnet.close();
    for (Client* c : m_clients)
      if (c->socket) c->socket->abort();
  });
  m_lifetime.start(lifetimeMs);
}

QuotaServer::~QuotaServer() { qDeleteAll(m_clients); }

void QuotaServer::apply(Quorvane& q, const QByteArray& user, const QByteArray& channel) const {
  q.setBNLSServer("127.0.0.1:" + QByteArray::number(bnlsPort()));
  q.setServer("127.0.0.1:" + QByteArray::number(bnetPort()));
  q.setProduct("RATS");
  q.setUsername(user);
  q.setPassword("secret");
  q.setCDKey("1234567890123");
  q.setHomeChannel(channel);
}

QByteArrayList QuotaServer::said() const {
  QByteArrayList texts;
  for (const Line& line : m_lines)
    if (line.said && !line.text.startsWith("/join ")) texts.append(line.text);
  return texts;
}

void QuotaServer::accept(QTcpServer& server, bool bnet) {
  while (QTcpSocket* s = server.nextPendingConnection()) {
    auto* c = new Client;
    c->socket = s;
    c->bnet = bnet;
    if (bnet) c->connection = ++m_connections;
    s->setParent(this);
    m_clients.append(c);
    connect(s, &QTcpSocket::readyRead, this, [this, c] { onData(*c); });
    connect(s, &QTcpSocket::disconnected, this, [this, c, s] {
      m_clients.removeOne(c);
      delete c;
      s->deleteLater();
    });
  }
}

void QuotaServer::onData(Client& c) {
  c.in.append(c.socket->readAll());
  if (c.bnet && !c.protocolByteSeen && !c.in.isEmpty()) {
    c.protocolByteSeen = true;
    c.in.remove(0, 1);
  }
  const int header = c.bnet ? 4 : 3;
  const int lengthAt = c.bnet ? 2 : 0;
  while (!c.closing && c.in.size() >= header) {
    const quint16 length = wordIn(c.in, lengthAt);
    if (length < header) {
      c.closing = true;
      closeSoon(c.socket);
      return;
    }
    if (c.in.size() < length) return;
    const QByteArray message = c.in.left(length);
    c.in.remove(0, length);
    if (c.bnet) {
      answerBnet(c, message);
    } else {
      answerBNLS(c, message);
    }
  }
}

void QuotaServer::answerBNLS(Client& c, const QByteArray& m) {
  switch (static_cast<quint8>(m[2])) {
    case 0x0E: c.socket->write(bnlsFrame(0x0E, dw(0x1234ABCD))); break;
    case 0x0F: c.socket->write(bnlsFrame(0x0F, dw(0))); break;
    case 0x1A:  // success, EXE version, checksum, info, cookie, version byte
      c.socket->write(bnlsFrame(0x1A, dw(1) + dw(0x01100000) + dw(0x5A5A5A5A) + nt("game.exe 01/01/26 00:00:00 1024") +
                                          dw(dwordIn(m, 11)) + dw(0xD3)));
      break;
    case 0x01: c.socket->write(bnlsFrame(0x01, dw(1) + dw(0x0C0C0C0C) + QByteArray(36, '\x11'))); break;
    case 0x0B: c.socket->write(bnlsFrame(0x0B, QByteArray(20, '\x33'))); break;
    default: break;
  }
}

void QuotaServer::answerBnet(Client& c, const QByteArray& f) {
  switch (static_cast<quint8>(f[1])) {
    case 0x00: ++m_keepAlives; break;
    case 0x50:
      c.socket->write(bnetFrame(0x50, dw(0) + dw(0x55667788) + dw(0) + QByteArray(8, '\x01') + nt("ver-IX86-1.mpq") +
                                          nt("A=1 B=2 C=3 4 A=A+S B=B-C C=C^A A=A+B")));
      break;
    case 0x51: c.socket->write(bnetFrame(0x51, dw(0) + nt(""))); break;
    case 0x3A: c.socket->write(bnetFrame(0x3A, dw(m_refusePassword ? 2 : 0) + nt(""))); break;
    case 0x0A: {
      c.name = f.mid(4, f.indexOf('\0', 4) - 4);
      c.socket->write(bnetFrame(0x0A, nt(c.name) + nt("RATS 0 0 0 0 0 0 0 0 RATS") + nt(c.name)));
      break;
    }
    case 0x0B: c.socket->write(bnetFrame(0x0B, nt("Chat") + nt(""))); break;
    case 0x0E: {
      const QByteArray body = f.mid(4);
      const qsizetype end = body.indexOf('\0');
      receiveChat(c, end < 0 ? body : body.left(end));
      break;
    }
    default: break;
  }
}

void QuotaServer::receiveChat(Client& c, const QByteArray& text) {
  const qint64 now = m_clock();
  Line line{now, c.connection, text, false};
  const simulation::FloodQuota::Verdict verdict = c.quota.receive(now, text);
  if (verdict != simulation::FloodQuota::Verdict::Said) {
    m_lines.append(line);
    ++m_warnings;
    const bool tooLong = verdict == simulation::FloodQuota::Verdict::TooLong;
    c.socket->write(errorEvent(tooLong ? simulation::FloodQuota::LengthWarning : simulation::FloodQuota::QuotaWarning));
    if (verdict == simulation::FloodQuota::Verdict::Disconnected) {
      ++m_quotaDisconnects;
      c.closing = true;
      closeSoon(c.socket);
    }
    return;
  }
  line.said = true;
  m_lines.append(line);
  if (!text.startsWith("/join ")) return;
  const QByteArray channel = text.mid(6);
  c.socket->write(chatEventFrame(7, 0, 0, c.name, channel) +
                  chatEventFrame(1, 0, 20, c.name, "RATS 0 0 0 0 0 0 0 0 RATS"));
  ++m_joins;
  if (m_dropAfterJoinMs > 0) {
    QTcpSocket* socket = c.socket;
    QTimer::singleShot(m_dropAfterJoinMs, socket, [socket] { socket->disconnectFromHost(); });
  }
}

}  // namespace kit
