// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ping_host.h"

#include "tools/icmp_echo.h"
#include "tools/name_resolution.h"
#include "tools/sockets_library.h"

namespace dravel {

EchoReply pingHostReply(const QString& host, qint32 timeout) {
  QString target = host;
  const qsizetype dot = host.indexOf(QLatin1Char('.'));
  bool firstPartIsNumber = false;
  host.left(dot).trimmed().toLongLong(&firstPartIsNumber);
  if (dot >= 0 && !firstPartIsNumber) {
    const QStringList addresses = addressesOf(host);
    if (addresses.isEmpty()) {
      return {kEchoBadDestination, 0};
    }
    target = addresses.first();
  }
  return echoTo(target, timeout);
}

bool PingHost(const QString& host, qint32 timeout) {
  if (host.trimmed().isEmpty()) {
    return false;
  }
  if (!SocketsInitialize()) {
    return false;
  }
  const EchoReply reply = pingHostReply(host, timeout);
  if (reply.Status == kEchoSuccess) {
    PingTime = qint32(reply.RoundTripTime);
  }
  SocketsCleanup();
  return reply.Status == kEchoSuccess;
}

}  // namespace dravel
