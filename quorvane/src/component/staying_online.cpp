// SPDX-License-Identifier: LGPL-3.0-or-later
#include "component/staying_online.h"

#include "bnet/chat_packets.h"
#include "component/quorvane_private.h"
#include "flow/chat_text.h"
#include "logon/enter_chat.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace quorvane {

namespace {

bool mayLeave(const QuorvanePrivate& d) {
  return d.online.chatOpen && d.session.wsBnet->state() == SocketState::Connected;
}

// Lines stop leaving until the next logon joins the channel.
void closeChat(QuorvanePrivate& d) {
  StayingOnline& o = d.online;
  ++o.connection;
  o.chatOpen = false;
  o.sendTimer.stop();
  o.keepAlive.stop();
}

bool reportWaiting(QuorvanePrivate& d) {
  const qsizetype waiting = d.session.sendQueue.waiting();
  const auto count = static_cast<qint32>(std::min<qsizetype>(waiting, std::numeric_limits<qint32>::max()));
  if (count == d.online.reported) return true;
  d.online.reported = count;
  return d.relay.raise(&Quorvane::SendQueueChanged, count);
}

// Tells the host of texts dropped from the queue. Returns whether the component still exists.
bool reportDropped(QuorvanePrivate& d, const QList<qint64>& tickets) {
  for (qint64 ticket : tickets)
    if (!d.relay.raise(&Quorvane::ChatDropped, ticket)) return false;
  return true;
}

void scheduleNext(QuorvanePrivate& d) {
  StayingOnline& o = d.online;
  const qint64 now = o.clock();
  const std::optional<qint64> due = mayLeave(d) ? d.session.sendQueue.due(now) : std::nullopt;
  if (!due) {
    o.sendTimer.stop();
    return;
  }
  o.sendTimer.start(static_cast<int>(std::clamp<qint64>(*due - now, 0, std::numeric_limits<int>::max())));
}

}  // namespace

qint64 StayingOnline::steadyClock() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

void wireStayingOnline(QuorvanePrivate& d) {
  QuorvanePrivate* p = &d;
  StayingOnline& o = d.online;
  o.sendTimer.setSingleShot(true);
  // A coarse timer may fire early, and a line is not handed over before its time.
  o.sendTimer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&o.sendTimer, &QTimer::timeout, &d.q, [p] { (void)drainSendQueue(*p); });
  wireKeepAlive(d);
}

void connectionStarted(QuorvanePrivate& d) {
  closeChat(d);
  d.session.sendQueue.newConnection();
}

bool hostDisconnected(QuorvanePrivate& d) {
  closeChat(d);
  QList<qint64> dropped;
  d.session.sendQueue.clear(&dropped);
  return reportWaiting(d) && reportDropped(d, dropped);
}

void dropConnection(QuorvanePrivate& d) {
  Session& s = d.session;
  s.wsBnet->close();
  s.wsRealm->close();
  s.wsBNLS->close();
  closeChat(d);
}

bool handleEnteredChat(QuorvanePrivate& d, const QByteArray& frame) {
  const quint64 connection = d.online.connection;
  if (!handleEnterChat(d.session, frame)) return false;
  // A host that disconnected or connected again from LoggedOnAs left this connection behind.
  if (d.online.connection != connection || d.session.wsBnet->state() != SocketState::Connected) return true;
  d.online.chatOpen = true;
  // The channel's "/join" went out just now and counts against the rule like any line.
  d.session.sendQueue.recordSent(d.online.clock(), "/join " + d.session.settings.HomeChannel);
  applyKeepAlive(d);
  return drainSendQueue(d);
}

bool queueChatLine(QuorvanePrivate& d, const QByteArray& line) {
  if (!d.session.sendQueue.append(line))
    return d.relay.raise(&Quorvane::SendQueueFull, line, static_cast<qint32>(d.session.sendQueue.waiting()));
  return drainSendQueue(d);
}

bool queueChatText(QuorvanePrivate& d, const QByteArray& text, qint64 ticket) {
  const std::optional<qsizetype> pieces = d.session.sendQueue.appendText(text, ticket);
  if (!pieces) {
    if (!d.relay.raise(&Quorvane::SendQueueFull, text, static_cast<qint32>(d.session.sendQueue.waiting())))
      return false;
    return ticket == 0 || d.relay.raise(&Quorvane::ChatDropped, ticket);
  }
  if (*pieces == 0 && ticket != 0 && !d.relay.raise(&Quorvane::ChatDropped, ticket)) return false;
  return drainSendQueue(d);
}

bool sendChatTextNow(QuorvanePrivate& d, const QByteArray& text, qint64 ticket) {
  Session& s = d.session;
  const QByteArrayList pieces = splitChatText(text);
  const bool connected = s.wsBnet->state() == SocketState::Connected;
  for (const QByteArray& piece : pieces) sendChatLine(s.buffer, *s.wsBnet, piece);
  if (ticket == 0) return true;
  if (connected && !pieces.isEmpty()) return d.relay.raise(&Quorvane::ChatLeft, ticket);
  return d.relay.raise(&Quorvane::ChatDropped, ticket);
}

bool queueRemoval(QuorvanePrivate& d, const QByteArray& user, const QByteArray& line) {
  if (!d.session.sendQueue.appendRemoval(user, line)) return true;
  return drainSendQueue(d);
}

bool removalTargetLeft(QuorvanePrivate& d, const QByteArray& user) {
  if (!d.session.sendQueue.dropRemoval(user)) return true;
  if (!reportWaiting(d)) return false;
  scheduleNext(d);
  return true;
}

bool channelChanged(QuorvanePrivate& d) {
  if (d.session.sendQueue.dropRemovals() == 0) return true;
  if (!reportWaiting(d)) return false;
  scheduleNext(d);
  return true;
}

bool clearSendQueue(QuorvanePrivate& d) {
  QList<qint64> dropped;
  d.session.sendQueue.clear(&dropped);
  d.online.sendTimer.stop();
  return reportWaiting(d) && reportDropped(d, dropped);
}

bool drainSendQueue(QuorvanePrivate& d) {
  Session& s = d.session;
  // The host may send, clear, disconnect or connect from inside QueuedLineSent:
  // the queue and the connection are looked at afresh for every line.
  while (mayLeave(d)) {
    qint64 ticket = 0;
    const std::optional<QByteArray> line = s.sendQueue.next(d.online.clock(), &ticket);
    if (!line) break;
    sendChatLine(s.buffer, *s.wsBnet, *line);
    if (!d.relay.raise(&Quorvane::QueuedLineSent, *line)) return false;
    if (ticket != 0 && !d.relay.raise(&Quorvane::ChatLeft, ticket)) return false;
  }
  if (!reportWaiting(d)) return false;
  scheduleNext(d);
  return true;
}

}  // namespace quorvane
