// SPDX-License-Identifier: GPL-3.0-or-later
#include "logon_watch.h"

#include <quorvane/event_tap.h>

#include <utility>

namespace cli {

namespace {

// Events that tell why a logon may be failing; LogonFailed follows right
// after the one that ends it.
bool tellsOfAFailure(const QByteArray& name, const QVariantList& args) {
  const auto first = [&args] { return args.isEmpty() ? QVariant() : args.first(); };
  if (name == "BnetError" || name == "BnetDisconnected" || name == "BNLSError" || name == "BNLSDisconnected" ||
      name == "RealmError" || name == "RealmDisconnected") {
    return true;
  }
  if (name == "BNLSAuthEvent" || name == "PasswordChange") return !first().toBool();
  if (name == "VersionCheck") return first().toInt() != 0;
  if (name == "LogonEvent") return first().toInt() == 0 || first().toInt() == 1;
  // 3, a refused NLS revision, leaves the logon going.
  if (name == "BNLSDataError") return first().toInt() == 1 || first().toInt() == 2;
  return false;
}

}  // namespace

void LogonWatch::onEvent(const QByteArray& name, const QVariantList& args) {
  if (name == "BnetConnected") m_bnetConnected = true;
  // InvalidFrame tells why the Disconnected event right after it came.
  const QByteArray invalidFrame = std::exchange(m_invalidFrame, {});
  if (name == "InvalidFrame") m_invalidFrame = args.value(0).toByteArray();
  const bool closedForInvalidFrame = !invalidFrame.isEmpty() && name.endsWith("Disconnected");
  switch (m_state) {
    case State::LoggingOn:
      if (name == "LoggedOnAs") {
        m_state = State::LoggedOn;
      } else if (name == "LogonFailed") {
        end(State::Failed, !m_cause.isEmpty() ? m_cause : args.value(1).toByteArray());
      } else if (closedForInvalidFrame) {
        m_cause = invalidFrame;
      } else if (name != "InvalidFrame") {
        m_cause = tellsOfAFailure(name, args) ? quorvane::formatEvent(name, args) : QByteArray();
      }
      break;
    case State::LoggedOn:
      if (name == "BnetDisconnected" || name == "BnetError")
        end(State::Lost, closedForInvalidFrame ? invalidFrame : quorvane::formatEvent(name, args));
      break;
    case State::Failed:
    case State::Lost: break;
  }
}

void LogonWatch::onClosedQuietly() {
  if (m_state == State::LoggedOn) end(State::Lost, "the Battle.net connection was closed");
}

void LogonWatch::end(State state, const QByteArray& reason) {
  m_state = state;
  m_reason = reason;
}

}  // namespace cli
