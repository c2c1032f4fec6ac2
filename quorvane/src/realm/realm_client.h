#pragma once

#include <QByteArray>

class Quorvane;

namespace quorvane {

struct Session;

// The realm socket has connected: log on to the realm.
void onRealmConnected(Quorvane& q, Session& s);
// Handles one whole realm message.
void handleRealmMessage(Quorvane& q, Session& s, const QByteArray& message);

}  // namespace quorvane
