// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <quorvane/socket.h>

#include <QByteArray>

#include <optional>

namespace quorvane {

// "socks5://host:port" or "socks5://user:password@host:port" (user name and
// password percent-encoded where they hold ":", "@" or "%", other characters
// as typed; an IPv6 host in brackets). Nothing when the text is not such a URL.
std::optional<SocksProxy> parseProxyUrl(const QByteArray& url);

// The proxy as a sentence names it: "socks5://user@host:port", never its password.
QByteArray describeProxy(const SocksProxy& proxy);

}  // namespace quorvane
