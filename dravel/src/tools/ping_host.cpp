#include "tools/ping_host.h"

#include "tools/icmp_echo.h"
#include "tools/name_resolution.h"
#include "tools/sockets_library.h"

namespace dravel {

bool PingHost(const QString& host, qint32 timeout) {
  if (host.trimmed().isEmpty()) {
    return false;
  }
  if (!SocketsInitialize()) {
    return false;
  }
  QString target = host;
  const qsizetype dot = host.indexOf(QLatin1Char('.'));
  bool firstPartIsNumber = false;
  host.left(dot).trimmed().toLongLong(&firstPartIsNumber);
  if (dot >= 0 && !firstPartIsNumber) {
    const std::optional<QStringList> addresses = ResolveAddresses(host);
    if (!addresses || addresses->isEmpty()) {
      SocketsCleanup();
      return false;
    }
    target = addresses->first();
  }
  EchoReply reply;
  SendEcho(target, reply, timeout);
  SocketsCleanup();
  return reply.Status == kEchoSuccess;
}

}  // namespace dravel
