// SPDX-License-Identifier: LGPL-3.0-or-later
#include "net/proxy_url.h"

#include <QUrl>

namespace quorvane {

std::optional<SocksProxy> parseProxyUrl(const QByteArray& url) {
  const QUrl parsed(QString::fromUtf8(url.trimmed()), QUrl::TolerantMode);
  if (!parsed.isValid() || parsed.scheme().compare(QLatin1String("socks5"), Qt::CaseInsensitive) != 0) return {};
  if (parsed.host().isEmpty() || parsed.port() < 1 || parsed.hasQuery() || parsed.hasFragment()) return {};
  if (!parsed.path().isEmpty() && parsed.path() != QLatin1String("/")) return {};
  if (parsed.userName().isEmpty() && !parsed.password().isEmpty()) return {};
  SocksProxy proxy;
  proxy.host = parsed.host().toUtf8();
  proxy.port = static_cast<quint16>(parsed.port());
  proxy.user = parsed.userName(QUrl::FullyDecoded).toUtf8();
  proxy.password = parsed.password(QUrl::FullyDecoded).toUtf8();
  return proxy;
}

QByteArray describeProxy(const SocksProxy& proxy) {
  const QByteArray host = proxy.host.contains(':') ? '[' + proxy.host + ']' : proxy.host;
  const QByteArray user = proxy.user.isEmpty() ? QByteArray() : proxy.user + '@';
  return "socks5://" + user + host + ':' + QByteArray::number(proxy.port);
}

}  // namespace quorvane
