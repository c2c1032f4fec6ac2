// SPDX-License-Identifier: LGPL-3.0-or-later
#include "component/chat_relay.h"

#include "chat/bnetchat.h"
#include "chat/statstring_fields.h"
#include "component/event_relay.h"
#include "component/quorvane_private.h"
#include "component/staying_online.h"

namespace quorvane {

namespace {

using Text = const QByteArray&;

// The component's handlers of the parser's events, one per event.
void chatbot_OnUser(EventRelay& r, Text Username, qint32 flags, Text Message, qint32 Ping) {
  (void)r.raise(&Quorvane::UserInChannel, Username, flags, describedStatstring(Message), Ping,
                productOfStatstring(Message), false);
}
void chatbot_OnJoin(EventRelay& r, Text Username, qint32 flags, Text Message, qint32 Ping) {
  (void)r.raise(&Quorvane::UserJoins, Username, flags, describedStatstring(Message), Ping, productOfStatstring(Message),
                false);
}
void chatbot_OnLeave(EventRelay& r, Text Username, qint32 flags) {
  (void)r.raise(&Quorvane::UserLeaves, Username, flags, false);
}
void chatbot_OnWhisperFrom(EventRelay& r, Text Username, qint32 flags, Text Message) {
  (void)r.raise(&Quorvane::WhisperFromUser, Username, flags, Message, false);
}
void chatbot_OnTalk(EventRelay& r, Text Username, qint32 flags, Text Message, qint32 Ping) {
  (void)r.raise(&Quorvane::UserTalk, Username, flags, Message, Ping, false);
}
void chatbot_OnChannel(EventRelay& r, Text ChannelName, qint32 flags) {
  (void)r.raise(&Quorvane::JoinedChannel, ChannelName, flags, false);
}
void chatbot_OnFlags(EventRelay& r, Text Username, qint32 flags, Text Message, qint32 Ping) {
  (void)r.raise(&Quorvane::FlagsUpdate, Username, flags, Message, Ping, false);
}
void chatbot_OnWhisperTo(EventRelay& r, Text Username, qint32 flags, Text Message, qint32 Ping) {
  (void)r.raise(&Quorvane::WhisperToUser, Username, flags, Message, Ping, false);
}
void chatbot_OnInfo(EventRelay& r, Text Message) { (void)r.raise(&Quorvane::ServerInfo, Message, false); }
void chatbot_OnError(EventRelay& r, Text Message) { (void)r.raise(&Quorvane::ServerError, Message, false); }
void chatbot_OnEmote(EventRelay& r, Text Username, qint32 flags, Text Message) {
  (void)r.raise(&Quorvane::UserEmote, Username, flags, Message, false);
}
void chatbot_OnUnknown(EventRelay& r, Text UnknownString) {
  (void)r.raise(&Quorvane::SomethingUnknown, UnknownString, false);
}

// The component is the connection's context: once a host destroys it, the
// parser's events go nowhere. Whether it survived an event, the packet
// handler learns from its own guard around the dispatch.
template <typename... Args>
void relay(Quorvane& q, EventRelay& r, bnetchat& chatbot, void (bnetchat::*signal)(Args...),
           void (*handler)(EventRelay&, Args...)) {
  EventRelay* target = &r;
  QObject::connect(&chatbot, signal, &q, [target, handler](Args... args) { handler(*target, args...); });
}

}  // namespace

void listenToChatbot(Quorvane& q, EventRelay& r, bnetchat& chatbot) {
  // A removal waiting for a user who left, or for anyone of a channel the bot
  // left, is dropped before the host hears of it.
  QuorvanePrivate* p = &QuorvanePrivate::get(q);
  QObject::connect(&chatbot, &bnetchat::OnLeave, &q, [p](Text Username, qint32 flags) {
    if (removalTargetLeft(*p, Username)) chatbot_OnLeave(p->relay, Username, flags);
  });
  QObject::connect(&chatbot, &bnetchat::OnChannel, &q, [p](Text ChannelName, qint32 flags) {
    if (channelChanged(*p)) chatbot_OnChannel(p->relay, ChannelName, flags);
  });
  relay(q, r, chatbot, &bnetchat::OnUser, chatbot_OnUser);
  relay(q, r, chatbot, &bnetchat::OnJoin, chatbot_OnJoin);
  relay(q, r, chatbot, &bnetchat::OnWhisperFrom, chatbot_OnWhisperFrom);
  relay(q, r, chatbot, &bnetchat::OnTalk, chatbot_OnTalk);
  relay(q, r, chatbot, &bnetchat::OnFlags, chatbot_OnFlags);
  relay(q, r, chatbot, &bnetchat::OnWhisperTo, chatbot_OnWhisperTo);
  relay(q, r, chatbot, &bnetchat::OnInfo, chatbot_OnInfo);
  relay(q, r, chatbot, &bnetchat::OnError, chatbot_OnError);
  relay(q, r, chatbot, &bnetchat::OnEmote, chatbot_OnEmote);
  relay(q, r, chatbot, &bnetchat::OnUnknown, chatbot_OnUnknown);
}

// Each simulated event is the last thing SimulateEvent does, so whether the
// component survived it changes nothing here.
void raiseSimulatedChatEvent(EventRelay& r, const QByteArray& eventType, QByteArray& message,
                             const QByteArray& username, qint32 flags, qint32 ping) {
  if (eventType == "user" || eventType == "join") {
    const QByteArray product = productOfStatstring(message);
    message = describedStatstring(message);
    if (eventType == "user")
      (void)r.raise(&Quorvane::UserInChannel, username, flags, message, ping, product, true);
    else
      (void)r.raise(&Quorvane::UserJoins, username, flags, message, ping, product, true);
  } else if (eventType == "talk") {
    (void)r.raise(&Quorvane::UserTalk, username, flags, message, ping, true);
  } else if (eventType == "leave") {
    (void)r.raise(&Quorvane::UserLeaves, username, flags, true);
  } else if (eventType == "whisperfrom") {
    (void)r.raise(&Quorvane::WhisperFromUser, username, flags, message, true);
  } else if (eventType == "channel") {
    (void)r.raise(&Quorvane::JoinedChannel, message, flags, true);
  } else if (eventType == "flags") {
    (void)r.raise(&Quorvane::FlagsUpdate, username, flags, message, ping, true);
  } else if (eventType == "whisperto") {
    (void)r.raise(&Quorvane::WhisperToUser, username, flags, message, ping, true);
  } else if (eventType == "info") {
    (void)r.raise(&Quorvane::ServerInfo, message, true);
  } else if (eventType == "error") {
    (void)r.raise(&Quorvane::ServerError, message, true);
  } else if (eventType == "emote") {
    (void)r.raise(&Quorvane::UserEmote, username, flags, message, true);
  } else {
    (void)r.raise(&Quorvane::SomethingUnknown, message, true);
  }
}

}  // namespace quorvane
