// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace dravel {

// The host's IPv4 addresses in dotted form, in the name service's order; empty
// when the name does not resolve; nothing when the socket library cannot start.
std::optional<QStringList> ResolveAddresses(const QString& name);

// The official host name of a dotted address, or "" when it has none.
QString ResolveName(const QString& address);

// The same lookups without starting and stopping the socket library, so they
// may run away from the window's thread while the window goes on.
QStringList addressesOf(const QString& name);
QString officialNameOf(const QString& address);

}  // namespace dravel
