// SPDX-License-Identifier: LGPL-3.0-or-later
#include "logon/logon_outcome.h"

#include "logon/end_logon.h"
#include "net/proxy_url.h"
#include "session/session.h"

#include <quorvane/logon_failure.h>

#include <algorithm>
#include <limits>

namespace quorvane {

namespace {

constexpr qint64 kMaxTimeoutSeconds = std::numeric_limits<int>::max() / 1000;

QByteArray seconds(qint32 n) { return QByteArray::number(n) + (n == 1 ? " second" : " seconds"); }

// ": TEXT (error N)" after a socket failure; nothing after a close.
QByteArray how(const std::optional<SocketFailure>& failure) {
  if (!failure) return {};
  return ": " + failure->text + " (error " + QByteArray::number(failure->number) + ")";
}

const char* serverName(SocketRole role) {
  switch (role) {
    case SocketRole::BNLS: return "the BNLS server";
    case SocketRole::Bnet: return "the chat server";
    case SocketRole::Realm: return "the realm server";
  }
  return "";
}

// A connection the logon needed failed at the proxy: the sentence names the
// proxy (never its password) and the server it was to reach.
bool loseAtProxy(Session& s, quint32 attempt, SocketRole role, const SocketFailure& failure) {
  const std::optional<SocksProxy> proxy = parseProxyUrl(s.settings.Proxy);
  const QByteArray named = proxy ? " " + describeProxy(*proxy) : QByteArray();
  return failLogon(s, attempt, logon_failure::ProxyFailed,
                   "The proxy" + named + " did not take the connection to " + serverName(role) + how(failure) + ".");
}

bool loseBNLS(Session& s, quint32 attempt, const std::optional<SocketFailure>& failure) {
  if (!s.progress.needsBNLS) return true;  // its part of the logon is done
  if (s.progress.bnlsAuthorizationRefused) {
    const QByteArray ending = failure ? " and then the connection failed" + how(failure) : " and closed the connection";
    return failLogon(
        s, attempt, logon_failure::BNLSAuthorization,
        "The BNLS server refused the bot's authorization (bot ID \"" + s.settings.BNLSBotID + "\")" + ending + ".");
  }
  return failLogon(s, attempt, logon_failure::BNLSClosed,
                   failure ? "The connection to the BNLS server failed during the logon" + how(failure) + "."
                           : QByteArray("The BNLS server closed the connection during the logon."));
}

}  // namespace

void beginLogon(Session& s) {
  LogonProgress& p = s.progress;
  ++p.attempt;
  p.underWay = true;
  p.needsBNLS = true;
  p.bnlsAuthorizationRefused = false;
  p.bnlsVersionByte.reset();
  p.versionRetried = false;
  const qint64 limit = std::min<qint64>(s.settings.LogonTimeout, kMaxTimeoutSeconds);
  if (limit > 0) {
    p.timer.setSingleShot(true);
    p.timer.start(static_cast<int>(limit * 1000));
  } else {
    p.timer.stop();
  }
}

void logonReachedChat(Session& s) {
  s.progress.underWay = false;
  s.progress.timer.stop();
}

void logonNeedsNoMoreBNLS(Session& s) { s.progress.needsBNLS = false; }

bool failLogon(Session& s, quint32 attempt, const char* reason, const QByteArray& description) {
  LogonProgress& p = s.progress;
  if (!p.underWay || p.attempt != attempt) return true;
  p.underWay = false;
  p.timer.stop();
  return s.events.LogonFailed(reason, description);
}

bool logonConnectionLost(Session& s, quint32 attempt, SocketRole connection,
                         const std::optional<SocketFailure>& failure) {
  const bool needed = connection != SocketRole::BNLS || s.progress.needsBNLS;
  if (failure && failure->atProxy && needed) return loseAtProxy(s, attempt, connection, *failure);
  switch (connection) {
    case SocketRole::BNLS: return loseBNLS(s, attempt, failure);
    case SocketRole::Bnet:
      if (failure)
        return failLogon(s, attempt, logon_failure::SocketError,
                         "The connection to the chat server failed before the logon finished" + how(failure) + ".");
      return failLogon(s, attempt, logon_failure::ServerClosed,
                       "The chat server closed the connection before the logon finished.");
    case SocketRole::Realm:
      return failLogon(s, attempt, logon_failure::RealmClosed,
                       failure ? "The connection to the realm server failed during the realm logon" + how(failure) + "."
                               : QByteArray("The realm server closed the connection during the realm logon."));
  }
  return true;
}

bool failOnUnexpectedReply(Session& s, const QByteArray& description) {
  if (!s.progress.underWay) return true;
  endLogon(s);
  return failLogon(s, s.progress.attempt, logon_failure::UnexpectedReply, description);
}

bool logonStreamInvalid(Session& s, quint32 attempt, SocketRole connection, const QByteArray& description) {
  if (connection == SocketRole::BNLS && !s.progress.needsBNLS) return true;  // its part of the logon is done
  return failLogon(s, attempt, logon_failure::UnexpectedReply, description);
}

bool onLogonTimeout(Session& s) {
  if (!s.progress.underWay) return true;
  s.wsBnet->close();
  s.wsRealm->close();
  s.wsBNLS->close();
  return failLogon(
      s, s.progress.attempt, logon_failure::Timeout,
      "The logon did not reach chat within " + seconds(s.settings.LogonTimeout) + "; the connections were closed.");
}

}  // namespace quorvane
