// SPDX-License-Identifier: LGPL-3.0-or-later
#include "net/server_address.h"

namespace quorvane {

ServerAddress splitServerAddress(const QByteArray& text, quint16 defaultPort) {
  const QByteArray trimmed = text.trimmed();
  const qsizetype colon = trimmed.lastIndexOf(':');
  if (colon < 0 || trimmed.indexOf(':') != colon) return {trimmed, defaultPort};  // no port, or a bare IPv6 address
  bool ok = false;
  const uint port = trimmed.mid(colon + 1).toUInt(&ok);
  if (!ok || port == 0 || port > 65535) return {trimmed.left(colon), defaultPort};
  return {trimmed.left(colon), static_cast<quint16>(port)};
}

}  // namespace quorvane
