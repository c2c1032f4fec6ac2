// SPDX-License-Identifier: LGPL-3.0-or-later
#include "flow/reconnect_policy.h"

#include <quorvane/logon_failure.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

const char* const PermanentReasons[] = {
    logon_failure::BNLSAuthorization, logon_failure::BNLSCDKey,
    logon_failure::VersionInvalid,    logon_failure::VersionOld,
    logon_failure::CDKeyInvalid,      logon_failure::CDKeyWrongProduct,
    logon_failure::CDKeyBanned,       logon_failure::CDKeyMalformed,
    logon_failure::AccountMissing,    logon_failure::AccountCreationFailed,
    logon_failure::WrongPassword,     logon_failure::PasswordChangeRefused,
    logon_failure::CharacterRefused,  logon_failure::ServerUnproven,
    logon_failure::ProxyInvalid,
};

}  // namespace

ReconnectPolicy::ReconnectPolicy(UnitRandom random) : m_random(std::move(random)) {
  if (!m_random) m_random = [] { return QRandomGenerator::global()->generateDouble(); };
}

bool ReconnectPolicy::isPermanent(const QByteArray& reason) {
  return std::any_of(std::begin(PermanentReasons), std::end(PermanentReasons),
                     [&](const char* word) { return reason == word; });
}

ReconnectPolicy::Decision ReconnectPolicy::logonFailed(const QByteArray& reason, bool realmCharacterMissing) {
  m_inChat = false;
  if (realmCharacterMissing || isPermanent(reason)) return {};
  if (reason == logon_failure::CDKeyInUse) return retryAfter(LongestDelay);
  return backOff();
}

ReconnectPolicy::Decision ReconnectPolicy::connectionLost(qint64 now) {
  if (m_inChat && now - m_chatSince >= SettledInChat) m_tries = 0;
  m_inChat = false;
  return backOff();
}

void ReconnectPolicy::reachedChat(qint64 now) {
  m_inChat = true;
  m_chatSince = now;
}

void ReconnectPolicy::reset() {
  m_tries = 0;
  m_inChat = false;
}

ReconnectPolicy::Decision ReconnectPolicy::backOff() {
  // Doubling from the first delay: from the sixth try on the longest delay is reached.
  const int doublings = std::min(m_tries, 5);
  ++m_tries;
  return retryAfter(std::min(LongestDelay, FirstDelay << doublings));
}

ReconnectPolicy::Decision ReconnectPolicy::retryAfter(qint64 nominal) {
  // A source that strays outside [0, 1) still keeps the wait within the jitter.
  double unit = m_random();
  if (!(unit >= 0.0)) unit = 0.0;
  if (unit > 1.0) unit = 1.0;
  const double factor = 1.0 + Jitter * (2.0 * unit - 1.0);
  return {true, std::llround(static_cast<double>(nominal) * factor)};
}

}  // namespace quorvane
