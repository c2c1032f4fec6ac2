#pragma once

#include <QByteArray>

class Quorvane;

namespace quorvane {

struct Session;

// The BNLS socket has connected: authorize the bot.
void onBNLSConnected(Quorvane& q, Session& s);
// Handles one whole BNLS message.
void handleBNLSMessage(Quorvane& q, Session& s, const QByteArray& message);

}  // namespace quorvane
