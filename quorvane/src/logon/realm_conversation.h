// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

struct Session;

// Each returns whether the component still exists (see Events).

// The realm socket has connected: log on to the realm.
bool onRealmConnected(Session& s);
// Handles one whole realm message.
bool handleRealmMessage(Session& s, const QByteArray& message);

}  // namespace quorvane
