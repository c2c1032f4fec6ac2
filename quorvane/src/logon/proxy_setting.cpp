// SPDX-License-Identifier: LGPL-3.0-or-later
#include "logon/proxy_setting.h"

#include "net/proxy_url.h"
#include "session/session.h"

#include <quorvane/logon_failure.h>

namespace quorvane {

bool proxyFitForLogon(Session& s) {
  SocksProxy proxy;
  if (!s.settings.Proxy.trimmed().isEmpty()) {
    const std::optional<SocksProxy> parsed = parseProxyUrl(s.settings.Proxy);
    if (!parsed) {
      // The text is not shown: it may hold the proxy's password.
      (void)s.events.LogonFailed(logon_failure::ProxyInvalid,
                                 "The proxy setting is not of the form socks5://host:port or "
                                 "socks5://user:password@host:port; nothing was sent.");
      return false;
    }
    proxy = *parsed;
  }
  for (Socket* socket : {s.wsBNLS.get(), s.wsBnet.get(), s.wsRealm.get()}) socket->setProxy(proxy);
  return true;
}

}  // namespace quorvane
