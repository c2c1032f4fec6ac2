#pragma once

#include <QString>

namespace dravel {

// Pings `host` (a dotted address or a host name) once; true when a reply came
// back in time with status success, its time then in PingTime. Blocks meanwhile.
bool PingHost(const QString& host, qint32 timeout);

}  // namespace dravel
