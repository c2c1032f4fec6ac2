// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

struct ServerAddress {
  QByteArray host;
  quint16 port;
};

// "host" or "host:port"; a missing or unreadable port gives the default.
ServerAddress splitServerAddress(const QByteArray& text, quint16 defaultPort);

}  // namespace quorvane
