// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

// Brings a component back online by itself. Attached to a component, it
// watches its events: when a connection that had reached chat is lost
// (BnetDisconnected, BnetError), or a logon ends short of chat for a passing
// reason (LogonFailed), it closes the component's sockets and calls Connect
// again after a delay: 10 seconds, doubling with each try up to 5 minutes,
// each shifted by up to 20 % at random; the delay starts over once the bot has
// stayed in chat for a minute. After a permanent refusal (a wrong password, a
// refused CD-key or version, ...) it gives up; after a CD-key in use it waits
// the longest delay. Lines waiting in the send queue stay for the next logon.
//
// A component without one behaves exactly as before. The host's own Connect
// starts the back-off over. The component's Disconnect does not reach the
// reconnector: a host that wants the bot offline calls the reconnector's
// Disconnect (or Stop), so that a failure the host answers with the
// component's Disconnect is still retried.
//
// Given the host's logon pacer, each try waits its turn there once its delay
// is over, so that bots of one server that lost it together come back spaced out.

#include <quorvane/quorvane_export.h>

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

class Quorvane;

namespace quorvane {

class LogonPacer;

class QUORVANE_EXPORT Reconnector : public QObject {
  Q_OBJECT
public:
  // Milliseconds on a monotonic clock.
  using Clock = std::function<qint64()>;
  // Uniform in [0, 1), for the jitter.
  using UnitRandom = std::function<double()>;

  // Attached to `component`, which owns it: it goes with the component, and a
  // host detaches it by deleting it.
  explicit Reconnector(Quorvane* component);
  // Tests give the clock and the random source.
  Reconnector(Quorvane* component, Clock clock, UnitRandom random);
  ~Reconnector() override;

  // No more tries until the host connects again; a try already scheduled is dropped.
  void Stop();
  // Stop, then the component's Disconnect: the bot goes offline and stays so.
  void Disconnect();
  // Tries at once instead of waiting out the delay, when a try is scheduled
  // (with a pacer: asks for its turn at once).
  void TryNow();

  // Tries go through this pacer from now on; null: they connect when their delay is over.
  void setLogonPacer(LogonPacer* pacer);

  // Whether a try is scheduled, or waits its turn at the pacer.
  bool Waiting() const;
  // Tries made since the bot was last in chat or the host connected.
  qint32 Tries() const;

signals:
  // Connect follows in Seconds. Reason is a word of <quorvane/logon_failure.h>:
  // the logon's failure, or ServerClosed or SocketError for a connection lost in chat.
  void ReconnectScheduled(qint32 Seconds, const QByteArray& Reason);
  // Connect is being called, for the Try-th time since the bot was last in chat
  // or the host connected.
  void Reconnecting(qint32 Try);
  // No more tries: the logon failed for a reason that trying again cannot change.
  void GaveUp(const QByteArray& Reason, const QByteArray& Description);

private:
  void connectNow();

  struct Private;
  std::unique_ptr<Private> d;
};

}  // namespace quorvane
