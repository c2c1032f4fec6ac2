#include "simulation/sim_server.h"

#include "simulation/frames.h"

#include <quorvane/quorvane.h>

#include <QRandomGenerator>

namespace simulation {

namespace {

constexpr quint32 kPublicChannel = 0x01;
const QByteArray kWelcome =
    "Welcome to Dravel's simulated chat server: everyone here is made up, and nothing leaves this computer.";

// The whisper commands of the server and the target and text they carry.
bool whisperCommand(const QByteArray& line, QByteArray& to, QByteArray& message) {
  for (const char* word : {"/w ", "/whisper ", "/m ", "/msg "}) {
    if (!line.startsWith(word)) continue;
    const QByteArray rest = line.mid(qsizetype(qstrlen(word)));
    const qsizetype blank = rest.indexOf(' ');
    if (blank <= 0) return false;
    to = rest.left(blank);
    message = rest.mid(blank + 1);
    return true;
  }
  return false;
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
  connect(&m_lifeTimer, &QTimer::timeout, this, &SimServer::live);
}

SimServer::~SimServer() { qDeleteAll(m_clients); }

void SimServer::accept(QTcpServer& server, bool bnet) {
  while (QTcpSocket* s = server.nextPendingConnection()) {
    auto* c = new Client{s, {}, bnet, false, {}, "RATS"};
    s->setParent(this);
    s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_clients.append(c);
    connect(s, &QTcpSocket::readyRead, this, [this, c] { onData(*c); });
    connect(s, &QTcpSocket::disconnected, this, [this, c, s] {
      if (m_life && c->inChat) toBotsInChat(chatEventFrame(event::Leave, 0, 0, c->name, {}), c);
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
    const quint16 length = wordAt(c.in, lengthAt);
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
    case 0x0E: c.socket->write(bnlsFrame(0x0E, dword(0x1234ABCD))); break;
    case 0x0F: c.socket->write(bnlsFrame(0x0F, dword(0))); break;
    case 0x0D: c.socket->write(bnlsFrame(0x0D, dword(1))); break;
    case 0x1A:  // success, EXE version, checksum, info, cookie, version byte
      c.socket->write(bnlsFrame(0x1A, dword(1) + dword(0x01100000) + dword(0x5A5A5A5A) +
                                          text("game.exe 01/01/26 00:00:00 1024") + dword(dwordAt(m, 11)) +
                                          dword(0xD3)));
      break;
    case 0x01: c.socket->write(bnlsFrame(0x01, dword(1) + dword(0x0C0C0C0C) + QByteArray(36, '\x11'))); break;
    case 0x0C:
      c.socket->write(bnlsFrame(0x0C, dword(0) + QByteArray(6, '\0') + dword(0x0C0C0C0C) + QByteArray(36, '\x11') +
                                          QByteArray(4, '\0') + QByteArray(36, '\x22')));
      break;
    case 0x0B: c.socket->write(bnlsFrame(0x0B, QByteArray(20, '\x33'))); break;
    default: break;
  }
}

QByteArray SimServer::statstringOf(const Client& c) const { return c.product + " 0 0 0 0 0 0 0 0 " + c.product; }

void SimServer::answerBnet(Client& c, const QByteArray& f) {
  const auto id = static_cast<quint8>(f[1]);
  switch (id) {
    case 0x50: {
      if (f.size() >= 16) c.product = f.mid(12, 4);  // after the protocol and platform IDs, in wire order
      c.socket->write(bnetFrame(0x50, dword(0) + dword(0x55667788) + dword(0) + QByteArray(8, '\x01') +
                                          text("ver-IX86-1.mpq") + text("A=1 B=2 C=3 4 A=A+S B=B-C C=C^A A=A+B")));
      break;
    }
    case 0x51: c.socket->write(bnetFrame(0x51, dword(0) + text(""))); break;
    case 0x3A: c.socket->write(bnetFrame(0x3A, dword(0) + text(""))); break;
    case 0x0A: {
      const QByteArray name = f.mid(4, f.indexOf('\0', 4) - 4);
      c.name = name;
      c.socket->write(bnetFrame(0x0A, text(name) + text(statstringOf(c)) + text(name)));
      break;
    }
    case 0x0B: c.socket->write(bnetFrame(0x0B, text("Chat") + text("Public Chat 1") + text(""))); break;
    case 0x0E: {
      const QByteArray line = f.mid(4, f.size() - 5);
      if (line.startsWith("/join ")) {
        joinChannel(c, line.mid(6));
      } else if (m_life && c.inChat) {
        chatLine(c, line);
      }
      break;
    }
    case 0x26: answerProfile(c, f); break;
    case 0x27: writeProfile(f); break;
    default: break;
  }
}

void SimServer::joinChannel(Client& c, const QByteArray& channel) {
  if (!m_life) {
    QByteArray burst = chatEventFrame(event::Channel, 0, 0, c.name, channel);
    burst += chatEventFrame(event::ShowUser, 0, 20, c.name, statstringOf(c));
    static const char* const statstrings[] = {"PXES 1 2 3 0 0 0 0 0 PXES",
                                              "RATS 0 0 0 0 0 0 0 0 RATS",
                                              "NB2W 0 0 0 0 0 0 0 0 NB2W",
                                              "3RAW 1R3W 0 WARCRAFT",
                                              "VD2D",
                                              "PX2D",
                                              "TAHC",
                                              "RHSS 0 0 0 0 0 0 0 0 RHSS"};
    for (int i = 0; i < m_channelUsers; ++i)
      burst +=
          chatEventFrame(event::ShowUser, i == 0 ? 2 : 0, 100 + i, "user" + QByteArray::number(i), statstrings[i % 8]);
    c.socket->write(burst);
    c.inChat = true;
    return;
  }
  QByteArray burst = chatEventFrame(event::Channel, kPublicChannel, 0, c.name, channel);
  burst += chatEventFrame(event::Info, 0, 0, {}, kWelcome);
  burst += chatEventFrame(event::ShowUser, 0, 20, c.name, statstringOf(c));
  for (const Client* other : m_clients) {
    if (other != &c && other->inChat)
      burst += chatEventFrame(event::ShowUser, 0, 20, other->name, statstringOf(*other));
  }
  for (const SimUser& u : m_life->present())
    burst += chatEventFrame(event::ShowUser, u.flags, u.ping, u.name, u.statstring);
  c.socket->write(burst);
  toBotsInChat(chatEventFrame(event::Join, 0, 20, c.name, statstringOf(c)), &c);
  c.inChat = true;
}

// What a bot says: others see it as talk; an emote comes back to its sender too;
// a whisper is confirmed to its sender and reaches its target.
void SimServer::chatLine(Client& c, const QByteArray& line) {
  QByteArray to;
  QByteArray message;
  if (line.startsWith("/me ") || line.startsWith("/emote ")) {
    toBotsInChat(chatEventFrame(event::Emote, 0, 20, c.name, line.mid(line.indexOf(' ') + 1)));
    return;
  }
  if (whisperCommand(line, to, message)) {
    c.socket->write(chatEventFrame(event::WhisperSent, 0, 20, to, message));
    for (Client* other : m_clients) {
      if (other->inChat && other->name.compare(to, Qt::CaseInsensitive) == 0)
        other->socket->write(chatEventFrame(event::Whisper, 0, 20, c.name, message));
    }
    if (const std::optional<Happening> answer = m_life->answerTo(c.name, message, to)) later(*answer, c.name);
    return;
  }
  if (line.startsWith('/')) {
    c.socket->write(chatEventFrame(event::Info, 0, 0, {}, "The simulated server knows /me, /w and /join."));
    return;
  }
  toBotsInChat(chatEventFrame(event::Talk, 0, 20, c.name, line), &c);
  if (const std::optional<Happening> answer = m_life->answerTo(c.name, line)) later(*answer, c.name);
}

// Packet 0x26: account count, key count, request ID, the accounts, then the keys.
void SimServer::answerProfile(Client& c, const QByteArray& f) {
  const quint32 accounts = dwordAt(f, 4);
  const quint32 keyCount = dwordAt(f, 8);
  const quint32 request = dwordAt(f, 12);
  if (accounts != 1 || keyCount > 64) return;
  qsizetype at = 16;
  const QByteArray account = textAt(f, at);
  QList<QByteArray> keys;
  for (quint32 i = 0; i < keyCount; ++i) keys.append(textAt(f, at));
  QByteArray reply = dword(accounts) + dword(keyCount) + dword(request);
  for (const QByteArray& value : m_life ? m_life->profile(account, keys) : QList<QByteArray>(keys.size()))
    reply += text(value);
  c.socket->write(bnetFrame(0x26, reply));
}

// Packet 0x27: account count, key count, the accounts, the keys, then the values.
void SimServer::writeProfile(const QByteArray& f) {
  const quint32 accounts = dwordAt(f, 4);
  const quint32 keyCount = dwordAt(f, 8);
  if (!m_life || accounts != 1 || keyCount > 64) return;
  qsizetype at = 12;
  const QByteArray account = textAt(f, at);
  QList<QByteArray> keys;
  QList<QByteArray> values;
  for (quint32 i = 0; i < keyCount; ++i) keys.append(textAt(f, at));
  for (quint32 i = 0; i < keyCount; ++i) values.append(textAt(f, at));
  m_life->writeProfile(account, keys, values);
}

void SimServer::toBotsInChat(const QByteArray& bytes, const Client* except) {
  for (Client* c : m_clients) {
    if (c != except && c->inChat && c->socket) c->socket->write(bytes);
  }
}

void SimServer::send(const Happening& h, Client* onlyTo) {
  if (!h.toOneBot) {
    toBotsInChat(chatEventFrame(h.eventId, h.user.flags, h.user.ping, h.user.name, h.text));
    return;
  }
  if (!onlyTo || !onlyTo->socket) return;
  QByteArray text = h.text;
  text.replace("{bot}", onlyTo->name);
  onlyTo->socket->write(chatEventFrame(h.eventId, h.user.flags, h.user.ping, h.user.name, text));
}

// An answer comes a moment later, as a person's would.
void SimServer::later(const Happening& happening, const QByteArray& botName) {
  const int delay = 600 + int(QRandomGenerator::global()->bounded(900));
  QTimer::singleShot(delay, this, [this, happening, botName] {
    for (Client* c : m_clients) {
      if (c->inChat && c->name == botName) return send(happening, c);
    }
  });
}

void SimServer::startChannelLife(int intervalMs, quint32 seed) {
  m_life = std::make_unique<ChannelLife>(seed);
  m_lifeTimer.start(intervalMs);
}

void SimServer::live() {
  QList<Client*> inChat;
  for (Client* c : m_clients) {
    if (c->inChat && c->socket) inChat.append(c);
  }
  if (inChat.isEmpty()) return;
  const Happening h = m_life->next();
  send(h, inChat[int(QRandomGenerator::global()->bounded(int(inChat.size())))]);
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
      burst += chatEventFrame(event::Talk, 0, 100, "user" + QByteArray::number(i % 5),
                              "hello there, line " + QByteArray::number(m_eventsSent + i));
    c->socket->write(burst);
  }
  m_eventsSent += static_cast<quint64>(m_perTick) * static_cast<quint64>(botsInChat());
}

}  // namespace simulation
