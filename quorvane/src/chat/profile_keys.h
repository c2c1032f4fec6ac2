#pragma once

#include <QByteArray>

class Quorvane;

namespace quorvane {

struct Session;

// The server's answer to a profile key request (packet 0x26).
void handleProfileReply(Quorvane& q, Session& s, const QByteArray& frame);

}  // namespace quorvane
