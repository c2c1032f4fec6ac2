// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QVariantList>

namespace cli {

// Follows a connection's events and tells whether it is still logging on, has
// logged on, failed before logging on, or was lost afterwards. A logon fails
// only when the component says so (LogonFailed): the events before it may be
// steps of a logon that goes on (a missing account is created, a refused
// version byte is tried again).
class LogonWatch {
public:
  enum class State { LoggingOn, LoggedOn, Failed, Lost };

  void onEvent(const QByteArray& name, const QVariantList& args);
  // The Battle.net connection went away without any event after the logon.
  void onClosedQuietly();

  State state() const { return m_state; }
  // What ended the logon or the connection: the event line that told why the
  // logon failed, right before LogonFailed (else LogonFailed's description),
  // or the one that ended the connection; for a connection closed on an
  // impossible frame, InvalidFrame's description.
  const QByteArray& reason() const { return m_reason; }
  // Whether the Battle.net connection was up at some point.
  bool bnetConnected() const { return m_bnetConnected; }

private:
  void end(State state, const QByteArray& reason);

  State m_state = State::LoggingOn;
  QByteArray m_reason;
  QByteArray m_cause;         // the last event, when it told of a failure
  QByteArray m_invalidFrame;  // the description of an InvalidFrame just raised
  bool m_bnetConnected = false;
};

}  // namespace cli
