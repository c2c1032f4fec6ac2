#pragma once

#include <QByteArray>

class Quorvane;

namespace quorvane {

class bnetchat;

// Re-raises every event of `chatbot` as the component's public event, with
// SimulatedEvent false. The connections end when either object goes away.
void listenToChatbot(Quorvane& q, bnetchat& chatbot);

// The product of a statstring in reading order: its first four bytes reversed.
QByteArray productOfStatstring(const QByteArray& statstring);
// The readable description of a statstring (empty for an unknown product).
QByteArray describedStatstring(const QByteArray& statstring);

// Raises the public event that a chat event of that type stands for, with
// SimulatedEvent true. `eventType` is already lower-cased; for "user" and
// "join" `message` is replaced by the statstring's description.
void raiseSimulatedChatEvent(Quorvane& q, const QByteArray& eventType, QByteArray& message,
                             const QByteArray& username, qint32 flags, qint32 ping);

}  // namespace quorvane
