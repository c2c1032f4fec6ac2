#pragma once

#include <QByteArray>
#include <QVariantList>

namespace cli {

// Follows a connection's events and tells whether it is still logging on, has
// logged on, failed before logging on, or was lost afterwards.
class LogonWatch {
public:
  enum class State { LoggingOn, LoggedOn, Failed, Lost };

  void onEvent(const QByteArray& name, const QVariantList& args);
  // The Battle.net connection went away without any event (the component
  // closes it quietly when the realm refuses the character).
  void onClosedQuietly();

  State state() const { return m_state; }
  // The event line that ended the logon or the connection.
  const QByteArray& reason() const { return m_reason; }
  // Whether the Battle.net connection was up at some point.
  bool bnetConnected() const { return m_bnetConnected; }

private:
  void end(State state, const QByteArray& name, const QVariantList& args);

  State m_state = State::LoggingOn;
  QByteArray m_reason;
  bool m_bnetConnected = false;
  bool m_creationAttempted = false;
};

}  // namespace cli
