#include "kit/sim_server.h"

#include "kit/conversation.h"

#include <quorvane/quorvane.h>

namespace kit {

namespace {

quint32 dwordIn(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<quint8>(at + i < b.size() ? b[at + i] : 0);
  return v;
}

quint16 wordIn(const QByteArray& b, qsizetype at) {
  return static_cast<quint16>(static_cast<quint8>(at < b.size() ? b[at] : 0) |
                              (static_cast<quint8>(at + 1 < b.size() ? b[at + 1] : 0) << 8));
}

}  // namespace

void logOnToSimServer(Quorvane& q, const QByteArray& bnls, const QByteArray& bnet, const QByteArray& user,
                      const QByteArray& channel) {
  q.setBNLSServer(bnls);
  q.setServer(bnet);
  q.setProduct("RATS");
  q.setUsername(user);
  q.setPassword("secret");
  q.setCDKey("1234567890123");
  q.setHomeChannel(channel);
}

void logOnToSimServer(Quorvane& q, const SimServer& server, const QByteArray& user, const QByteArray& channel) {
  logOnToSimServer(q, "127.0.0.1:" + QByteArray::number(server.bnlsPort()),
                   "127.0.0.1:" + QByteArray::number(server.bnetPort()), user, channel);
}

SimServer::SimServer(QObject* parent) : QObject(parent) {
  m_bnls.listen(QHostAddress::LocalHost, 0);
  m_bnet.listen(QHostAddress::LocalHost, 0);
  m_bnls.setMaxPendingConnections(1000);
  m_bnet.setMaxPendingConnections(1000);
  connect(&m_bnls, &QTcpServer::newConnection, this, [this] { accept(m_bnls, false); });
  connect(&m_bnet, &QTcpServer::newConnection, this, [this] { accept(m_bnet, true); });
  connect(&m_stream, &QTimer::timeout, this, &SimServer::tick);
}

SimServer::~SimServer() { qDeleteAll(m_clients); }

void SimServer::accept(QTcpServer& server, bool bnet) {
  while (QTcpSocket* s = server.nextPendingConnection()) {
    auto* c = new Client{s, {}, bnet, false, {}};
    s->setParent(this);
    s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_clients.append(c);
    connect(s, &QTcpSocket::readyRead, this, [this, c] { onData(*c); });
    connect(s, &QTcpSocket::disconnected, this, [this, c, s] {
      m_clients.removeOne(c);
      delete c;
      s->deleteLater();
    });
  }
}

void SimServer::onData(Client& c) {
  c.in.append(c.socket->readAll());
  if (c.bnet && c.in.startsWith('\x01') && c.name.isNull()) {  // the protocol byte
    c.in.remove(0, 1);
    c.name = "";
  }
  const int header = c.bnet ? 4 : 3;
  const int lengthAt = c.bnet ? 2 : 0;
  while (c.in.size() >= header) {
    const quint16 length = wordIn(c.in, lengthAt);
    if (length < header) {
      c.socket->abort();
      return;
    }
    if (c.in.size() < length) return;
    const QByteArray message = c.in.left(length);
    c.in.remove(0, length);
    if (c.bnet)
      answerBnet(c, message);
    else
      answerBNLS(c, message);
    if (!c.socket) return;
  }
}

void SimServer::answerBNLS(Client& c, const QByteArray& m) {
  const auto id = static_cast<quint8>(m[2]);
  switch (id) {
    case 0x0E: c.socket->write(bnlsFrame(0x0E, dw(0x1234ABCD))); break;
    case 0x0F: c.socket->write(bnlsFrame(0x0F, dw(0))); break;
    case 0x0D: c.socket->write(bnlsFrame(0x0D, dw(1))); break;
    case 0x1A:  // success, EXE version, checksum, info, cookie, version byte
      c.socket->write(bnlsFrame(0x1A, dw(1) + dw(0x01100000) + dw(0x5A5A5A5A) + nt("game.exe 01/01/26 00:00:00 1024") +
                                          dw(dwordIn(m, 11)) + dw(0xD3)));
      break;
    case 0x01: c.socket->write(bnlsFrame(0x01, dw(1) + dw(0x0C0C0C0C) + QByteArray(36, '\x11'))); break;
    case 0x0C:
      c.socket->write(bnlsFrame(0x0C, dw(0) + QByteArray(6, '\0') + dw(0x0C0C0C0C) + QByteArray(36, '\x11') +
                                          QByteArray(4, '\0') + QByteArray(36, '\x22')));
      break;
    case 0x0B: c.socket->write(bnlsFrame(0x0B, QByteArray(20, '\x33'))); break;
    default: break;
  }
}

void SimServer::answerBnet(Client& c, const QByteArray& f) {
  const auto id = static_cast<quint8>(f[1]);
  switch (id) {
    case 0x50:
      c.socket->write(bnetFrame(0x50, dw(0) + dw(0x55667788) + dw(0) + QByteArray(8, '\x01') + nt("ver-IX86-1.mpq") +
                                          nt("A=1 B=2 C=3 4 A=A+S B=B-C C=C^A A=A+B")));
      break;
    case 0x51: c.socket->write(bnetFrame(0x51, dw(0) + nt(""))); break;
    case 0x3A: c.socket->write(bnetFrame(0x3A, dw(0) + nt(""))); break;
    case 0x0A: {
      const QByteArray name = f.mid(4, f.indexOf('\0', 4) - 4);
      c.name = name;
      c.socket->write(bnetFrame(0x0A, nt(name) + nt("RATS 0 0 0 0 0 0 0 0 RATS") + nt(name)));
      break;
    }
    case 0x0B: c.socket->write(bnetFrame(0x0B, nt("Chat") + nt("Public Chat 1") + nt(""))); break;
    case 0x0E:
      if (f.mid(4).startsWith("/join ")) {
        const QByteArray channel = f.mid(10, f.size() - 11);
        QByteArray burst = chatEventFrame(7, 0, 0, c.name, channel);
        burst += chatEventFrame(1, 0, 20, c.name, "RATS 0 0 0 0 0 0 0 0 RATS");
        static const char* const statstrings[] = {"PXES 1 2 3 0 0 0 0 0 PXES", "RATS 0 0 0 0 0 0 0 0 RATS",
                                                  "NB2W 0 0 0 0 0 0 0 0 NB2W", "3RAW 1R3W 0 WARCRAFT",
                                                  "VD2D",                       "PX2D",
                                                  "TAHC",                       "RHSS 0 0 0 0 0 0 0 0 RHSS"};
        for (int i = 0; i < m_channelUsers; ++i)
          burst += chatEventFrame(1, i == 0 ? 2 : 0, 100 + i, "user" + QByteArray::number(i), statstrings[i % 8]);
        c.socket->write(burst);
        c.inChat = true;
      }
      break;
    case 0x25: break;
    default: break;
  }
}

void SimServer::startStream(int intervalMs, int perTick) {
  m_perTick = perTick;
  m_stream.start(intervalMs);
}

void SimServer::stopStream() { m_stream.stop(); }

int SimServer::botsInChat() const {
  int n = 0;
  for (const Client* c : m_clients) n += c->inChat ? 1 : 0;
  return n;
}

void SimServer::tick() {
  for (Client* c : m_clients) {
    if (!c->inChat || !c->socket) continue;
    QByteArray burst;
    for (int i = 0; i < m_perTick; ++i)
      burst += chatEventFrame(5, 0, 100, "user" + QByteArray::number(i % 5), "hello there, line " + QByteArray::number(m_eventsSent + i));
    c->socket->write(burst);
  }
  m_eventsSent += static_cast<quint64>(m_perTick) * static_cast<quint64>(botsInChat());
}

}  // namespace kit
