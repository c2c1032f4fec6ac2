#pragma once

#include <QByteArray>
#include <QList>

class Quorvane;

namespace quorvane {

struct Session;

// Asks the server for keys of an account's profile (packet 0x26); the names
// wait in the session for the reply, replacing any names still waiting.
void requestProfileKeys(Session& s, const QByteArray& username, const QList<QByteArray>& keyNames);

// The server's answer to a profile key request (packet 0x26): one KeyReturn
// per waiting name that has a value, in the order asked.
void handleProfileReply(Quorvane& q, Session& s, const QByteArray& frame);

// Writes keys of the logged-on account (packet 0x27). `namesThenValues` holds
// K names followed by their K values; only complete pairs are sent, and
// nothing when there is none.
void writeProfileKeys(Session& s, const QByteArray& username, const QList<QByteArray>& namesThenValues);

}  // namespace quorvane
