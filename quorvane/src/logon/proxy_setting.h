// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

namespace quorvane {

struct Session;

// At Connect: hands the Proxy setting to the three sockets (an empty one: no
// proxy). A setting that is no socks5:// URL ends the logon before anything is
// sent, with LogonFailed(ProxyInvalid). Returns whether the logon may start
// (false also when the host destroyed the component from the event).
[[nodiscard]] bool proxyFitForLogon(Session& s);

}  // namespace quorvane
