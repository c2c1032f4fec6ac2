#include "logon_watch.h"

#include <quorvane/event_tap.h>

namespace cli {

namespace {

// Events that end a logon still under way. The first "no such account" (0) is
// followed by the component's one attempt to create it (3); only a missing
// account after that attempt ends the logon.
bool failsLogon(const QByteArray& name, const QVariantList& args, bool creationAttempted) {
  const auto first = [&args] { return args.isEmpty() ? QVariant() : args.first(); };
  if (name == "BnetError" || name == "BnetDisconnected" || name == "BNLSError" || name == "BNLSDisconnected" ||
      name == "RealmError") {
    return true;
  }
  if (name == "BNLSAuthEvent" || name == "PasswordChange") return !first().toBool();
  if (name == "VersionCheck") return first().toInt() != 0;
  if (name == "LogonEvent") return first().toInt() == 1 || (first().toInt() == 0 && creationAttempted);
  // 3, a refused NLS revision, leaves the logon going.
  if (name == "BNLSDataError") return first().toInt() == 1 || first().toInt() == 2;
  return false;
}

}  // namespace

void LogonWatch::onEvent(const QByteArray& name, const QVariantList& args) {
  if (name == "BnetConnected") m_bnetConnected = true;
  if (name == "LogonEvent" && args.value(0).toInt() == 3) m_creationAttempted = true;
  switch (m_state) {
    case State::LoggingOn:
      if (name == "LoggedOnAs") {
        m_state = State::LoggedOn;
      } else if (failsLogon(name, args, m_creationAttempted)) {
        end(State::Failed, name, args);
      }
      break;
    case State::LoggedOn:
      if (name == "BnetDisconnected" || name == "BnetError") end(State::Lost, name, args);
      break;
    case State::Failed:
    case State::Lost:
      break;
  }
}

void LogonWatch::onClosedQuietly() {
  if (m_state == State::LoggingOn) {
    m_state = State::Failed;
    m_reason = "the Battle.net connection was closed";
  } else if (m_state == State::LoggedOn) {
    m_state = State::Lost;
    m_reason = "the Battle.net connection was closed";
  }
}

void LogonWatch::end(State state, const QByteArray& name, const QVariantList& args) {
  m_state = state;
  m_reason = quorvane::formatEvent(name, args);
}

}  // namespace cli
