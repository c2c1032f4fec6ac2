// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

// What keeps a bot's chat flowing beyond the logon: the send queue's timer,
// the keep-alive timer, and the clock both read. The queue itself lives in the
// session; lines leave only once the logon has joined the home channel on the
// current connection.

#include <QByteArray>
#include <QTimer>

#include <functional>

class QuorvanePrivate;

namespace quorvane {

struct StayingOnline {
  // Milliseconds on a monotonic clock; tests give their own.
  using Clock = std::function<qint64()>;
  static qint64 steadyClock();

  Clock clock = &steadyClock;
  QTimer sendTimer;  // single shot, set for when the first waiting line may leave
  QTimer keepAlive;
  bool chatOpen = false;   // the home channel's "/join" went out on this connection
  quint64 connection = 0;  // counts Connect, Disconnect and dropped connections
  qint32 reported = 0;     // the count SendQueueChanged told last
};

// Connects the timers; once, when the component is made.
void wireStayingOnline(QuorvanePrivate& d);

// Connect started a new connection: the send rule starts afresh, lines wait.
void connectionStarted(QuorvanePrivate& d);
// The host's Disconnect (its sockets already closed): the queue is emptied.
// Returns whether the component still exists.
bool hostDisconnected(QuorvanePrivate& d);
// Closes the three sockets as Disconnect does, but keeps the lines waiting for
// the next logon: for a connection that is to come back.
void dropConnection(QuorvanePrivate& d);

// The server's 0x0A: the logon's own handling (LoggedOnAs, the "/join"), then
// the queue opens and keep-alive starts. Returns whether the component still exists.
bool handleEnteredChat(QuorvanePrivate& d, const QByteArray& frame);

// Send with the queue on: the line joins the queue and leaves when it may, or
// SendQueueFull tells the host that the queue had no room for it.
bool queueChatLine(QuorvanePrivate& d, const QByteArray& line);
bool clearSendQueue(QuorvanePrivate& d);
// SendChat with the queue on, and with it off: the text's pieces join the
// queue, or leave at once. A ticket is told back (ChatLeft, ChatDropped).
bool queueChatText(QuorvanePrivate& d, const QByteArray& text, qint64 ticket);
bool sendChatTextNow(QuorvanePrivate& d, const QByteArray& text, qint64 ticket);
// SendRemoval with the queue on: the removal joins its lane unless one for that
// user is waiting already.
bool queueRemoval(QuorvanePrivate& d, const QByteArray& user, const QByteArray& line);
// A user left the channel, or the bot entered another one: the removals that
// no longer have anyone to remove are dropped before the host hears of it.
bool removalTargetLeft(QuorvanePrivate& d, const QByteArray& user);
bool channelChanged(QuorvanePrivate& d);
// Sends every line that may leave now, tells the host, and sets the timer for
// the next. Each returns whether the component still exists.
bool drainSendQueue(QuorvanePrivate& d);

// Keep-alive: the timer's tick, and starting, restarting or stopping it after
// KeepAlive or the chat changed.
void wireKeepAlive(QuorvanePrivate& d);
void applyKeepAlive(QuorvanePrivate& d);

}  // namespace quorvane
