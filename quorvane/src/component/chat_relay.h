// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

class Quorvane;

namespace quorvane {

class bnetchat;
class EventRelay;

// Re-raises every event of `chatbot` as the component's public event, with
// SimulatedEvent false. The connections end when either object goes away.
void listenToChatbot(Quorvane& q, EventRelay& relay, bnetchat& chatbot);

// Raises the public event that a chat event of that type stands for, with
// SimulatedEvent true. `eventType` is already lower-cased; for "user" and
// "join" `message` is replaced by the statstring's description.
void raiseSimulatedChatEvent(EventRelay& relay, const QByteArray& eventType, QByteArray& message,
                             const QByteArray& username, qint32 flags, qint32 ping);

}  // namespace quorvane
