// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/sim_server.h"

#include "simulation/frames.h"

#include <quorvane/quorvane.h>

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>

namespace simulation {

namespace {

// Channel flags carried by the Channel event, sent only while channel life runs; otherwise the
// flags are 0.
constexpr quint32 kPublicChannel = 0x01;
// User flag bit that joinChannel sets for full operators and tempOPs; kick, ban and unban test it
// on the bot issuing the command.
constexpr quint32 kOperatorFlag = 0x02;
const QByteArray kWelcome =
    "Welcome to Dravel's simulated chat server: everyone here is made up, and nothing leaves this computer.";
// Where the open-source server puts a user it kicks or bans.
const QByteArray kTheVoid = "The Void";

// Monotonic milliseconds with an unspecified epoch, so only differences between two readings mean
// anything; now() uses it when no clock has been injected.
qint64 steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The account a shown name stands for: a Diablo II user is shown as character*account.
QByteArray accountOf(const QByteArray& shown) {
  // Splits at the first star only: "Bob*acct" gives "acct", and a name with no star is its own
  // account.
  const qsizetype star = shown.indexOf('*');
  return star < 0 ? shown : shown.mid(star + 1);
}

// Whether a name typed in a command names this shown user: its whole shown
// name, its account, or "*account".
bool names(const QByteArray& typed, const QByteArray& shown) {
  // Strips one leading star, then compares without case. For the shown name "Bob*acct", the typed
  // names "*acct", "acct" and "bob*ACCT" all match.
  const QByteArray name = typed.startsWith('*') ? typed.mid(1) : typed;
  return name.compare(shown, Qt::CaseInsensitive) == 0 || name.compare(accountOf(shown), Qt::CaseInsensitive) == 0;
}

// Server lines carry no user, no flags and no ping; chatEventFrame builds the whole frame.
QByteArray info(const QByteArray& text) { return chatEventFrame(event::Info, 0, 0, {}, text); }
QByteArray error(const QByteArray& text) { return chatEventFrame(event::Error, 0, 0, {}, text); }

// The whisper commands of the server and the target and text they carry.
bool whisperCommand(const QByteArray& line, QByteArray& to, QByteArray& message) {
  // Every prefix ends in a blank, so "/warn" never matches "/w ". "/w bob hi there" gives "bob"
  // and "hi there". "/w bob" (no message) and "/w  bob" (blank at 0) both return false without
  // trying the other prefixes.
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

// Points a bot at the simulated servers with fixed credentials and product "RATS", which is
// written in wire order as statstrings use it.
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

// Both servers listen only on localhost, so the addresses are built from the ports the system
// chose.
void logOnToSimServer(Quorvane& q, const SimServer& server, const QByteArray& user, const QByteArray& channel) {
  logOnToSimServer(q, "127.0.0.1:" + QByteArray::number(server.bnlsPort()),
                   "127.0.0.1:" + QByteArray::number(server.bnetPort()), user, channel);
}

// Port 0 lets the system pick a free port for each listener. The chat port is kept so that
// listenBnetAgain can reopen exactly that port after refuseBnet closes it.
SimServer::SimServer(QObject* parent) : QObject(parent) {
  m_bnls.listen(QHostAddress::LocalHost, 0);
  m_bnet.listen(QHostAddress::LocalHost, 0);
  m_bnetPort = m_bnet.serverPort();
  // Many bots may connect in one burst, so a large backlog is allowed before connections are
  // refused.
  m_bnls.setMaxPendingConnections(1000);
  m_bnet.setMaxPendingConnections(1000);
  connect(&m_bnls, &QTcpServer::newConnection, this, [this] { accept(m_bnls, false); });
  connect(&m_bnet, &QTcpServer::newConnection, this, [this] { accept(m_bnet, true); });
  // Neither timer is started here: startStream starts the first and startChannelLife the second.
  connect(&m_stream, &QTimer::timeout, this, &SimServer::tick);
  connect(&m_lifeTimer, &QTimer::timeout, this, &SimServer::live);
  m_refusal.setSingleShot(true);
  connect(&m_refusal, &QTimer::timeout, this, &SimServer::listenBnetAgain);
  // The callbacks capture this and read the server's clients and channels. m_social is owned by
  // the server, so it goes away with it.
  m_social =
      std::make_unique<FriendsAndClans>([this](const QByteArray& a) { return presenceOf(a); },
                                        [this](const QByteArray& a, const QByteArray& b) { return deliverTo(a, b); },
                                        [this](const QByteArray& a) { return neighboursOf(a); });
}

// Only Client records need deleting here; their sockets are children of this QObject.
SimServer::~SimServer() { qDeleteAll(m_clients); }

// One newConnection signal may stand for several connections, so the loop drains them all.
// LowDelayOption turns off write coalescing so small frames go out at once.
void SimServer::accept(QTcpServer& server, bool bnet) {
  while (QTcpSocket* s = server.nextPendingConnection()) {
    auto* c = new Client;
    c->socket = s;
    c->bnet = bnet;
    s->setParent(this);
    s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_clients.append(c);
    if (m_recording) m_accepts.append({now(), bnet});
    connect(s, &QTcpSocket::readyRead, this, [this, c] { onData(*c); });
    // The channel is left first, while c is still valid, so other bots get the Leave event.
    // Friends and clans hear of the log-off only for chat clients that sent a name. The socket is
    // deleted later because this signal comes from it.
    connect(s, &QTcpSocket::disconnected, this, [this, c, s] {
      leaveChannel(*c);
      m_clients.removeOne(c);
      if (c->bnet && !c->name.isEmpty()) m_social->loggedOff(c->name);
      delete c;
      s->deleteLater();
    });
  }
}

// A null name means the chat client's leading protocol byte has not been seen yet. Setting it to
// "" marks the byte as consumed; 0x0A fills in the real name later.
void SimServer::onData(Client& c) {
  if (c.closing) return;
  c.in.append(c.socket->readAll());
  if (c.bnet && c.in.startsWith('\x01') && c.name.isNull()) {  // the protocol byte
    c.in.remove(0, 1);
    c.name = "";
  }
  // A chat frame is 0xFF, id, then a length word at offset 2 (4 bytes of header). A BNLS frame
  // starts with a length word at offset 0, then the id (3 bytes).
  const int header = c.bnet ? 4 : 3;
  const int lengthAt = c.bnet ? 2 : 0;
  while (c.in.size() >= header) {
    const quint16 length = wordAt(c.in, lengthAt);
    // A stated length below the header size could never be consumed, so the loop would not
    // advance; the connection is dropped instead.
    if (length < header) {
      c.socket->abort();
      return;
    }
    // A partial frame stays buffered until the rest arrives with a later readyRead.
    if (c.in.size() < length) return;
    const QByteArray message = c.in.left(length);
    c.in.remove(0, length);
    if (c.bnet)
      answerBnet(c, message);
    else
      answerBNLS(c, message);
    // Answering may have started a quota disconnect, so no further buffered frames are handled.
    if (!c.socket || c.closing) return;
  }
}

// The id follows the length word at byte 2. The replies are fixed; only 0x1A echoes the request's
// dword at offset 11. Unknown ids get no answer.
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

// For product "RATS" this gives "RATS 0 0 0 0 0 0 0 0 RATS"; it is empty-bracketed when 0x50 never
// arrived.
QByteArray SimServer::statstringOf(const Client& c) const { return c.product + " 0 0 0 0 0 0 0 0 " + c.product; }

// The id sits at byte 1, after 0xFF. Anything not handled here goes to friends and clans.
void SimServer::answerBnet(Client& c, const QByteArray& f) {
  const auto id = static_cast<quint8>(f[1]);
  switch (id) {
    case 0x50: {
      // Bytes 12 to 15 of the frame: 4 bytes of header, then the protocol and platform IDs.
      if (f.size() >= 16) c.product = f.mid(12, 4);  // after the protocol and platform IDs, in wire order
      c.socket->write(bnetFrame(0x50, dword(0) + dword(0x55667788) + dword(0) + QByteArray(8, '\x01') +
                                          text("ver-IX86-1.mpq") + text("A=1 B=2 C=3 4 A=A+S B=B-C C=C^A A=A+B")));
      break;
    }
    case 0x51: c.socket->write(bnetFrame(0x51, dword(0) + text(""))); break;
    case 0x3A: c.socket->write(bnetFrame(0x3A, dword(0) + text(""))); break;
    case 0x0A: {
      // The name runs from offset 4 up to its NUL terminator.
      const QByteArray name = f.mid(4, f.indexOf('\0', 4) - 4);
      c.name = name;
      // Every account that has logged on is remembered, lower case, so ban can accept it later
      // even when it is offline.
      m_accounts.insert(name.toLower());
      c.socket->write(bnetFrame(0x0A, text(name) + text(statstringOf(c)) + text(name)));
      // Called after the logon reply is written, so any clan packets sent at logon reach the bot
      // after that reply.
      m_social->loggedOn(name);
      break;
    }
    case 0x0B: c.socket->write(bnetFrame(0x0B, text("Chat") + text("Public Chat 1") + text(""))); break;
    case 0x0E: {
      // The text lies between the 4-byte header and the trailing NUL.
      const QByteArray line = f.mid(4, f.size() - 5);
      // The quota is checked first, so a refused line is not acted on at all, /join included.
      if (!passesQuota(c, line)) break;
      // Dispatch order: /join, then friend commands, then operator commands. Plain chat is handled
      // only while channel life runs and the bot is in a channel; otherwise it is dropped.
      if (line.startsWith("/join ")) {
        joinChannel(c, line.mid(6));
      } else if (m_social->friendCommand(c.name, line)) {
      } else if (operatorCommand(c, line)) {
      } else if (m_life && c.inChat) {
        chatLine(c, line);
      }
      break;
    }
    case 0x26: answerProfile(c, f); break;
    case 0x27: writeProfile(f); break;
    // The return value is ignored: an unknown packet simply gets no reply.
    default: (void)m_social->packet(c.name, f); break;
  }
}

// The open-source server's flood quota, when on: a line it refuses is not acted on.
bool SimServer::passesQuota(Client& c, const QByteArray& line) {
  // With the quota off, lines are logged only while recording. With it on, every line is logged
  // along with whether it was said.
  const qint64 at = now();
  if (!m_floodQuota) {
    if (m_recording) m_lines.append({at, c.name, line, true});
    return true;
  }
  // Every verdict other than Said counts as a warning and refuses the line.
  const FloodQuota::Verdict verdict = c.quota.receive(at, line);
  m_lines.append({at, c.name, line, verdict == FloodQuota::Verdict::Said});
  switch (verdict) {
    case FloodQuota::Verdict::Said: return true;
    case FloodQuota::Verdict::TooLong: c.socket->write(error(FloodQuota::LengthWarning)); break;
    case FloodQuota::Verdict::Warned: c.socket->write(error(FloodQuota::QuotaWarning)); break;
    // Setting closing stops onData from handling further buffered frames. The disconnect is queued
    // with the socket as context, so the Client is freed only after the current read finishes.
    case FloodQuota::Verdict::Disconnected: {
      c.socket->write(error(FloodQuota::QuotaWarning));
      ++m_quotaDisconnects;
      c.closing = true;
      // Closed once this data has been handled, so the client is not freed under the code reading it.
      QTcpSocket* socket = c.socket;
      QTimer::singleShot(0, socket, [socket] { socket->disconnectFromHost(); });
      break;
    }
  }
  ++m_warnings;
  return false;
}

// An injected clock lets tests control time; otherwise the steady clock is used.
qint64 SimServer::now() const { return m_clock ? m_clock() : steadyMs(); }

// The sockets are gathered first, behind QPointer guards, because dropping one frees its Client
// and edits m_clients.
int SimServer::dropBnetConnections() {
  QList<QPointer<QTcpSocket>> sockets;
  for (const Client* c : m_clients) {
    if (c->bnet && c->socket) sockets.append(c->socket);
  }
  for (QTcpSocket* s : sockets) drainAndDrop(s);
  return int(sockets.size());
}

// Drops about one connection in oneIn, rounded to nearest: 10 connections with oneIn 4 gives
// (10+2)/4 = 3. A value of 0 or less drops none.
QByteArrayList SimServer::dropRandomBnetConnections(int oneIn, QRandomGenerator& random) {
  QList<Client*> chat;
  for (Client* c : m_clients) {
    if (c->bnet && c->socket) chat.append(c);
  }
  const qsizetype count = oneIn > 0 ? (chat.size() + oneIn / 2) / oneIn : 0;
  QList<QPointer<QTcpSocket>> chosen;
  QByteArrayList names;
  for (qsizetype i = 0; i < count; ++i) {
    // A partial shuffle: each pick comes from the entries not yet chosen, so no connection is
    // chosen twice. The count never exceeds the list size, so the bound stays at least 1.
    const qsizetype pick = i + qsizetype(random.bounded(quint64(chat.size() - i)));
    std::swap(chat[i], chat[pick]);
    chosen.append(chat[i]->socket);
    // Names are taken before dropping, since dropping frees the clients.
    names.append(chat[i]->name);
  }
  for (QTcpSocket* s : chosen) drainAndDrop(s);
  return names;
}

// Reading may end in the peer's close, and closing raises disconnected: either
// frees the client, so only the socket's guard is looked at meanwhile.
void SimServer::drainAndDrop(QTcpSocket* socket) {
  // Each waitForReadyRead(0) handles data that has already arrived, through onData, before the
  // abort. The loop stops once nothing more is waiting.
  const QPointer<QTcpSocket> guard = socket;
  while (guard && guard->state() == QAbstractSocket::ConnectedState && guard->waitForReadyRead(0)) {
  }
  // abort raises disconnected, which frees the Client.
  if (guard) guard->abort();
}

// Only new connections are refused; existing chat connections stay. A negative delay counts as 0.
void SimServer::refuseBnet(int ms) {
  m_bnet.close();
  m_refusal.start(std::max(ms, 0));
}

// The port may briefly be taken by another socket: trying again until it is free.
void SimServer::listenBnetAgain() {
  // Retried every 100 ms until the listener is back on the same port.
  if (!m_bnet.listen(QHostAddress::LocalHost, m_bnetPort)) m_refusal.start(100);
}

// Bans are checked before the bot leaves its current channel, so a banned bot stays where it was.
// A missing channel is created here and keeps the first spelling of its name.
void SimServer::joinChannel(Client& c, const QByteArray& name) {
  const QByteArray key = name.toLower();
  const auto found = m_channels.constFind(key);
  if (found != m_channels.constEnd() && found->bans.contains(c.name.toLower())) {
    c.socket->write(error("You are banned from that channel."));
    return;
  }
  leaveChannel(c);
  Channel& channel = m_channels[key];
  if (channel.name.isEmpty()) channel.name = name;
  // Made-up users are in every channel, so only a channel of bots and visitors can be new.
  const bool nobodyThere = channel.bots.isEmpty() && channel.visitors.isEmpty() && !m_life && m_channelUsers == 0;
  const bool fullOperator = isOperatorAccount(c.name);
  c.tempOp = nobodyThere && !fullOperator;
  c.flags = fullOperator || c.tempOp ? kOperatorFlag : 0;
  c.channel = key;
  channel.bots.append(&c);

  // The reply burst goes in this order: Channel event, welcome, tempOP notice and Flags, the bot's
  // own ShowUser, then everyone else.
  QByteArray burst = chatEventFrame(event::Channel, m_life ? kPublicChannel : 0, 0, c.name, channel.name);
  if (m_life) burst += info(kWelcome);
  if (c.tempOp) {
    burst += info("you are now tempOP for this channel");
    burst += chatEventFrame(event::Flags, c.flags, 20, c.name, statstringOf(c));
  }
  burst += chatEventFrame(event::ShowUser, c.flags, 20, c.name, statstringOf(c));
  if (!m_life) {
    static const char* const statstrings[] = {"PXES 1 2 3 0 0 0 0 0 PXES",
                                              "RATS 0 0 0 0 0 0 0 0 RATS",
                                              "NB2W 0 0 0 0 0 0 0 0 NB2W",
                                              "3RAW 1R3W 0 WARCRAFT",
                                              "VD2D",
                                              "PX2D",
                                              "TAHC",
                                              "RHSS 0 0 0 0 0 0 0 0 RHSS"};
    // Users user0 up to m_channelUsers-1; only user0 gets flag 2. Pings are 100+i, and statstrings
    // repeat every 8 users, so user8 shows the first one again.
    for (int i = 0; i < m_channelUsers; ++i)
      burst +=
          chatEventFrame(event::ShowUser, i == 0 ? 2 : 0, 100 + i, "user" + QByteArray::number(i), statstrings[i % 8]);
  } else {
    for (const Client* other : channel.bots) {
      if (other != &c) burst += chatEventFrame(event::ShowUser, other->flags, 20, other->name, statstringOf(*other));
    }
    for (const SimUser& u : m_life->present())
      burst += chatEventFrame(event::ShowUser, u.flags, u.ping, u.name, u.statstring);
  }
  for (const SimUser& u : channel.visitors)
    burst += chatEventFrame(event::ShowUser, u.flags, u.ping, u.name, u.statstring);
  c.socket->write(burst);
  // Other bots hear of the join only while channel life runs.
  if (m_life) toChannel(channel, chatEventFrame(event::Join, c.flags, 20, c.name, statstringOf(c)), &c);
  c.inChat = true;
  m_social->moved(c.name);
}

// A connected chat client is online: location 1 outside a channel, 2 inside one. Any other account
// uses what setPresence stored, which defaults to offline.
FriendsAndClans::Presence SimServer::presenceOf(const QByteArray& account) const {
  for (const Client* c : m_clients) {
    if (!c->bnet || c->name.compare(account, Qt::CaseInsensitive) != 0) continue;
    const auto channel = m_channels.constFind(c->channel);
    if (channel == m_channels.constEnd()) return {true, 1, {}, c->product};
    return {true, 2, channel->name, c->product};
  }
  return m_presence.value(account.toLower());
}

// Only the first open, named chat connection that is not closing receives the bytes.
bool SimServer::deliverTo(const QByteArray& account, const QByteArray& bytes) {
  for (Client* c : m_clients) {
    if (!c->bnet || !c->socket || c->closing || c->name.compare(account, Qt::CaseInsensitive) != 0) continue;
    c->socket->write(bytes);
    return true;
  }
  return false;
}

// Gives the bots and visitors of the account's channel, the account itself included, but no lively
// users. A client outside any channel is skipped.
QByteArrayList SimServer::neighboursOf(const QByteArray& account) const {
  for (const Client* c : m_clients)
    if (c->bnet && c->name.compare(account, Qt::CaseInsensitive) == 0) {
      const auto channel = m_channels.constFind(c->channel);
      if (channel != m_channels.constEnd()) return usersIn(channel->name);
    }
  return {};
}

// Offline to online reports a log-on and online to offline a log-off. Any other change, offline to
// offline included, reports a move.
void SimServer::setPresence(const QByteArray& account, const FriendsAndClans::Presence& presence) {
  const bool wasOnline = m_presence.value(account.toLower()).online;
  m_presence.insert(account.toLower(), presence);
  if (presence.online && !wasOnline)
    m_social->loggedOn(account);
  else if (!presence.online && wasOnline)
    m_social->loggedOff(account);
  else
    m_social->moved(account);
}

// The bot leaves its channel (for another, for the void, or off the server);
// a channel left empty is gone, and its bans with it.
void SimServer::leaveChannel(Client& c) {
  // The client's fields are cleared before the lookup, so this also works for a client in no
  // channel. The Leave event is sent after removal, so the leaver does not get its own.
  const auto found = m_channels.find(c.channel);
  c.channel.clear();
  c.flags = 0;
  c.tempOp = false;
  if (found == m_channels.end()) return;
  found->bots.removeOne(&c);
  if (m_life) toChannel(*found, chatEventFrame(event::Leave, 0, 0, c.name, {}));
  if (found->bots.isEmpty() && found->visitors.isEmpty()) m_channels.erase(found);
}

// Null outside a channel. The pointer lasts only until m_channels changes.
SimServer::Channel* SimServer::channelOf(const Client& c) {
  const auto found = m_channels.find(c.channel);
  return found == m_channels.end() ? nullptr : &*found;
}

void SimServer::toChannel(const Channel& channel, const QByteArray& bytes, const Client* except) {
  for (Client* c : channel.bots) {
    if (c != except && c->socket) c->socket->write(bytes);
  }
}

void SimServer::setOperator(const QByteArray& account, bool op) {
  if (op)
    m_operators.insert(account.toLower());
  else
    m_operators.remove(account.toLower());
}

// Accepts shown names: "Bob*acct" is looked up as "acct".
bool SimServer::isOperatorAccount(const QByteArray& account) const {
  return m_operators.contains(accountOf(account).toLower());
}

// "/kick", "/ban" and "/unban" with a name and, for the first two, a reason.
bool SimServer::operatorCommand(Client& c, const QByteArray& line) {
  // The command word ignores case. "/ban foo spam a lot" gives the name "foo" and the reason "spam
  // a lot". All three words return true even when an error is written.
  const qsizetype blank = line.indexOf(' ');
  const QByteArray word = (blank < 0 ? line : line.left(blank)).toLower();
  if (word != "/kick" && word != "/ban" && word != "/unban") return false;
  const QByteArray rest = blank < 0 ? QByteArray() : line.mid(blank + 1).trimmed();
  const qsizetype space = rest.indexOf(' ');
  const QByteArray name = space < 0 ? rest : rest.left(space);
  const QByteArray reason = space < 0 ? QByteArray() : rest.mid(space + 1).trimmed();
  if (name.isEmpty()) {
    c.socket->write(info(word == "/unban" ? "usage: /unban NAME" : "usage: " + word + " NAME [REASON]"));
    return true;
  }
  if (!channelOf(c)) {
    c.socket->write(error("This command can only be used inside a channel."));
    return true;
  }
  if (word == "/kick")
    kick(c, name, reason);
  else if (word == "/ban")
    ban(c, name, reason);
  else
    unban(c, name);
  return true;
}

// A tempOP may kick. For a bot target only operator accounts are protected, so a tempOP bot can be
// kicked; for other users an operator flag also protects them.
void SimServer::kick(Client& c, const QByteArray& name, const QByteArray& reason) {
  Channel& channel = *channelOf(c);
  if (!(c.flags & kOperatorFlag)) {
    c.socket->write(error("You have to be at least a Channel Operator or tempOP to use this command."));
    return;
  }
  const std::optional<Target> target = findIn(channel, name);
  if (!target) {
    c.socket->write(error(loggedOn(name) ? "That user is not in this channel." : "That user is not logged in."));
    return;
  }
  const bool targetOperator = target->bot ? isOperatorAccount(target->account)
                                          : (target->flags & kOperatorFlag) || isOperatorAccount(target->account);
  if (targetOperator) {
    c.socket->write(error("You cannot kick operators."));
    return;
  }
  // The reason "spam" makes the line end in " (spam)."; no reason makes it end in ".".
  const QByteArray said = reason.isEmpty() ? QByteArray(".") : " (" + reason + ").";
  // Announced before removal, so the kicked bot sees the line too.
  toChannel(channel, info(target->account + " has been kicked by " + c.name + said));
  removeTarget(channel, *target);
}

// TempOPs may not ban. The account must have logged on or belong to channel life. The ban is on
// the account, so it holds even when nobody of that name is present.
void SimServer::ban(Client& c, const QByteArray& name, const QByteArray& reason) {
  Channel& channel = *channelOf(c);
  if (!(c.flags & kOperatorFlag) || c.tempOp) {
    c.socket->write(error("You have to be at least a Channel Operator to use this command."));
    return;
  }
  const QByteArray account = accountOf(name.startsWith('*') ? name.mid(1) : name);
  if (!m_accounts.contains(account.toLower()) && !(m_life && m_life->isMember(account))) {
    c.socket->write(info("That account doesn't currently exist."));
    return;
  }
  const std::optional<Target> target = findIn(channel, name);
  // A bot's flags are not checked here, so a tempOP bot can be banned.
  if (isOperatorAccount(account) || (target && !target->bot && (target->flags & kOperatorFlag))) {
    c.socket->write(error("You cannot ban operators."));
    return;
  }
  channel.bans.insert(account.toLower());
  const QByteArray said = reason.isEmpty() ? QByteArray(".") : " (" + reason + ").";
  toChannel(channel, info(name + " has been banned by " + c.name + said));
  if (target) removeTarget(channel, *target);
}

void SimServer::unban(Client& c, const QByteArray& name) {
  Channel& channel = *channelOf(c);
  if (!(c.flags & kOperatorFlag) || c.tempOp) {
    c.socket->write(error("You are not a channel operator."));
    return;
  }
  // Matches on the account, lower case, so "*acct" and "Bob*acct" lift the same ban.
  if (!channel.bans.remove(accountOf(name.startsWith('*') ? name.mid(1) : name).toLower())) {
    c.socket->write(error("That user is not banned."));
    return;
  }
  c.socket->write(info(name + " is no longer banned from this channel."));
}

// Searches bots first, then visitors, then lively users. The visitor index is -1 for anyone who is
// not a visitor; removeTarget relies on it.
std::optional<SimServer::Target> SimServer::findIn(const Channel& channel, const QByteArray& name) const {
  for (Client* bot : channel.bots) {
    if (names(name, bot->name)) return Target{bot, -1, std::nullopt, bot->name, bot->flags};
  }
  for (qsizetype i = 0; i < channel.visitors.size(); ++i) {
    const SimUser& u = channel.visitors[i];
    if (names(name, u.name)) return Target{nullptr, i, std::nullopt, accountOf(u.name), u.flags};
  }
  if (m_life) {
    if (const std::optional<SimUser> u = m_life->presentUser(name.startsWith('*') ? name.mid(1) : name))
      return Target{nullptr, -1, u, u->name, u->flags};
  }
  return std::nullopt;
}

// Logged on anywhere: a bot, a visitor of any channel, or one of the lively channel's users.
bool SimServer::loggedOn(const QByteArray& name) const {
  // A chat connection counts only once it has a name.
  for (const Client* c : m_clients) {
    if (c->bnet && c->socket && !c->name.isEmpty() && names(name, c->name)) return true;
  }
  for (const Channel& channel : m_channels) {
    for (const SimUser& u : channel.visitors) {
      if (names(name, u.name)) return true;
    }
  }
  return m_life && m_life->presentUser(name.startsWith('*') ? name.mid(1) : name);
}

// Takes a kicked or banned user out of the channel; the channel may be gone afterwards.
void SimServer::removeTarget(Channel& channel, const Target& target) {
  if (target.bot) {
    Client& bot = *target.bot;
    leaveChannel(bot);
    bot.inChat = false;
    if (bot.socket) bot.socket->write(chatEventFrame(event::Channel, 0, 0, bot.name, kTheVoid));
    return;
  }
  if (target.visitor >= 0) {
    // The index from findIn must still be valid, so nothing may change the visitor list between
    // the lookup and this call.
    const SimUser user = channel.visitors.takeAt(target.visitor);
    toChannel(channel, chatEventFrame(event::Leave, user.flags, 0, user.name, {}));
    if (channel.bots.isEmpty() && channel.visitors.isEmpty()) m_channels.remove(channel.name.toLower());
    return;
  }
  // Lively users are shown in every channel, so their leaving goes to every bot in chat.
  if (target.lively && m_life->remove(target.lively->name))
    toBotsInChat(chatEventFrame(event::Leave, target.lively->flags, 0, target.lively->name, {}));
}

// A visitor is refused when its account is banned or its name is already used by a visitor or a
// bot. A channel created only for this check is removed again on refusal.
bool SimServer::userJoins(const QByteArray& channelName, const SimUser& user) {
  const QByteArray key = channelName.toLower();
  Channel& channel = m_channels[key];
  if (channel.name.isEmpty()) channel.name = channelName;
  bool refused = channel.bans.contains(accountOf(user.name).toLower());
  for (const SimUser& u : channel.visitors) refused = refused || u.name.compare(user.name, Qt::CaseInsensitive) == 0;
  for (const Client* bot : channel.bots) refused = refused || bot->name.compare(user.name, Qt::CaseInsensitive) == 0;
  if (refused) {
    if (channel.bots.isEmpty() && channel.visitors.isEmpty()) m_channels.remove(key);
    return false;
  }
  // The account is recorded so that ban accepts it later.
  m_accounts.insert(accountOf(user.name).toLower());
  channel.visitors.append(user);
  toChannel(channel, chatEventFrame(event::Join, user.flags, user.ping, user.name, user.statstring));
  return true;
}

bool SimServer::userLeaves(const QByteArray& channelName, const QByteArray& name) {
  const auto found = m_channels.find(channelName.toLower());
  if (found == m_channels.end()) return false;
  for (qsizetype i = 0; i < found->visitors.size(); ++i) {
    if (found->visitors[i].name.compare(name, Qt::CaseInsensitive) != 0) continue;
    removeTarget(*found, Target{nullptr, i, std::nullopt, {}, 0});
    return true;
  }
  return false;
}

// A speaker found nowhere talks with flags and ping 0. A lively user's data overrides a visitor's.
void SimServer::userTalks(const QByteArray& channelName, const QByteArray& name, const QByteArray& text) {
  const auto found = m_channels.constFind(channelName.toLower());
  if (found == m_channels.constEnd()) return;
  SimUser speaker{name, 0, 0, {}};
  for (const SimUser& u : found->visitors) {
    if (u.name.compare(name, Qt::CaseInsensitive) == 0) speaker = u;
  }
  if (m_life) {
    if (const std::optional<SimUser> u = m_life->presentUser(name)) speaker = *u;
  }
  toChannel(*found, chatEventFrame(event::Talk, speaker.flags, speaker.ping, speaker.name, text));
}

bool SimServer::userWhispers(const QByteArray& name, const QByteArray& bot, const QByteArray& text) {
  for (Client* c : m_clients) {
    if (!c->bnet || !c->socket || c->name.isEmpty() || c->name.compare(bot, Qt::CaseInsensitive) != 0) continue;
    c->socket->write(chatEventFrame(event::Whisper, 0, 0, name, text));
    return true;
  }
  return false;
}

// Bots first, then visitors; lively users are not included.
QByteArrayList SimServer::usersIn(const QByteArray& channelName) const {
  QByteArrayList users;
  const auto found = m_channels.constFind(channelName.toLower());
  if (found == m_channels.constEnd()) return users;
  for (const Client* bot : found->bots) users.append(bot->name);
  for (const SimUser& u : found->visitors) users.append(u.name);
  return users;
}

bool SimServer::isInChannel(const QByteArray& channel, const QByteArray& name) const {
  for (const QByteArray& user : usersIn(channel)) {
    if (user.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool SimServer::isBanned(const QByteArray& channel, const QByteArray& account) const {
  const auto found = m_channels.constFind(channel.toLower());
  return found != m_channels.constEnd() && found->bans.contains(accountOf(account).toLower());
}

// What a bot says: others see it as talk; an emote comes back to its sender too;
// a whisper is confirmed to its sender and reaches its target.
void SimServer::chatLine(Client& c, const QByteArray& line) {
  QByteArray to;
  QByteArray message;
  const Channel* channel = channelOf(c);
  if (!channel) return;
  if (line.startsWith("/me ") || line.startsWith("/emote ")) {
    toChannel(*channel, chatEventFrame(event::Emote, c.flags, 20, c.name, line.mid(line.indexOf(' ') + 1)));
    return;
  }
  if (whisperCommand(line, to, message)) {
    // The confirmation is sent whether or not anyone has that name. Delivery needs an exact name
    // match (case ignored) with a bot in chat.
    c.socket->write(chatEventFrame(event::WhisperSent, 0, 20, to, message));
    for (Client* other : m_clients) {
      if (other->inChat && other->name.compare(to, Qt::CaseInsensitive) == 0)
        other->socket->write(chatEventFrame(event::Whisper, 0, 20, c.name, message));
    }
    if (const std::optional<Happening> answer = m_life->answerTo(c.name, message, to)) later(*answer, c.name);
    return;
  }
  if (line.startsWith('/')) {
    c.socket->write(info("The simulated server knows /me, /w, /join, /kick, /ban and /unban."));
    return;
  }
  toChannel(*channel, chatEventFrame(event::Talk, c.flags, 20, c.name, line), &c);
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
  // textAt advances at past each string it reads.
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

// A broadcast goes to every bot in chat. A one-bot happening has "{bot}" replaced, so "hi {bot}"
// to "Zed" becomes "hi Zed".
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
  // Waits 600 to 1499 ms. The bot is looked up by exact name when the timer fires, since it may
  // have left or disconnected by then.
  const int delay = 600 + int(QRandomGenerator::global()->bounded(900));
  QTimer::singleShot(delay, this, [this, happening, botName] {
    for (Client* c : m_clients) {
      if (c->inChat && c->name == botName) return send(happening, c);
    }
  });
}

// Replaces any earlier channel life and its state.
void SimServer::startChannelLife(int intervalMs, quint32 seed) {
  m_life = std::make_unique<ChannelLife>(seed);
  m_lifeTimer.start(intervalMs);
}

// Nothing happens while no bot is in chat. A one-bot happening goes to a randomly chosen bot in
// chat.
void SimServer::live() {
  QList<Client*> inChat;
  for (Client* c : m_clients) {
    if (c->inChat && c->socket) inChat.append(c);
  }
  if (inChat.isEmpty()) return;
  const Happening h = m_life->next();
  // A user banned from a channel stays away from the lively channel until that channel empties.
  if (h.eventId == event::Join) {
    // A join is dropped, and the user removed from life, when any channel bans that name.
    for (const Channel& channel : m_channels) {
      if (!channel.bans.contains(h.user.name.toLower())) continue;
      m_life->remove(h.user.name);
      return;
    }
  }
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

// Each bot in chat gets m_perTick Talk lines from user0 to user4. With perTick 3, two bots and
// m_eventsSent n, both see lines n to n+2, and the counter rises by 6.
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
