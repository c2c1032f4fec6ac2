// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

class QuorvanePrivate;

namespace quorvane {

// Handles one whole Battle.net frame received from the chat server. Returns
// whether the component still exists.
bool handleBnetPacket(QuorvanePrivate& d, const QByteArray& frame);

}  // namespace quorvane
