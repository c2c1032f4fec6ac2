// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/icmp_echo.h"

#include <QString>

namespace dravel {

// Pings `host` (a dotted address or a host name) once; true when a reply came
// back in time with status success, its time then in PingTime. Blocks meanwhile.
bool PingHost(const QString& host, qint32 timeout);

// The ping of PingHost without starting the socket library or touching
// PingTime, so it may run on any thread.
EchoReply pingHostReply(const QString& host, qint32 timeout);

}  // namespace dravel
