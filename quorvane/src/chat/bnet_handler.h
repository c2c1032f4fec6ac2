#pragma once

#include <QByteArray>

class Quorvane;

namespace quorvane {

struct Session;

// Handles one whole Battle.net frame received from the chat server.
void handleBnetPacket(Quorvane& q, Session& s, const QByteArray& frame);

}  // namespace quorvane
