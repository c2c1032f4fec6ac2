#include "chat/chat_events.h"

#include <quorvane/quorvane.h>

#include "chat/bnetchat.h"
#include "statstring/describe_statstring.h"

#include <algorithm>

namespace quorvane {

QByteArray productOfStatstring(const QByteArray& statstring) {
  QByteArray product = statstring.left(4);
  std::reverse(product.begin(), product.end());
  return product;
}

QByteArray describedStatstring(const QByteArray& statstring) {
  QByteArray description;
  DescribeStatstring(statstring, description);
  return description;
}

namespace {

using Text = const QByteArray&;

// The component's handlers of the parser's events, one per event.
void chatbot_OnUser(Quorvane& q, Text Username, qint32 flags, Text Message, qint32 Ping) {
  emit q.UserInChannel(Username, flags, describedStatstring(Message), Ping, productOfStatstring(Message), false);
}
void chatbot_OnJoin(Quorvane& q, Text Username, qint32 flags, Text Message, qint32 Ping) {
  emit q.UserJoins(Username, flags, describedStatstring(Message), Ping, productOfStatstring(Message), false);
}
void chatbot_OnLeave(Quorvane& q, Text Username, qint32 flags) { emit q.UserLeaves(Username, flags, false); }
void chatbot_OnWhisperFrom(Quorvane& q, Text Username, qint32 flags, Text Message) {
  emit q.WhisperFromUser(Username, flags, Message, false);
}
void chatbot_OnTalk(Quorvane& q, Text Username, qint32 flags, Text Message, qint32 Ping) {
  emit q.UserTalk(Username, flags, Message, Ping, false);
}
void chatbot_OnChannel(Quorvane& q, Text ChannelName, qint32 flags) { emit q.JoinedChannel(ChannelName, flags, false); }
void chatbot_OnFlags(Quorvane& q, Text Username, qint32 flags, Text Message, qint32 Ping) {
  emit q.FlagsUpdate(Username, flags, Message, Ping, false);
}
void chatbot_OnWhisperTo(Quorvane& q, Text Username, qint32 flags, Text Message, qint32 Ping) {
  emit q.WhisperToUser(Username, flags, Message, Ping, false);
}
void chatbot_OnInfo(Quorvane& q, Text Message) { emit q.ServerInfo(Message, false); }
void chatbot_OnError(Quorvane& q, Text Message) { emit q.ServerError(Message, false); }
void chatbot_OnEmote(Quorvane& q, Text Username, qint32 flags, Text Message) {
  emit q.UserEmote(Username, flags, Message, false);
}
void chatbot_OnUnknown(Quorvane& q, Text UnknownString) { emit q.SomethingUnknown(UnknownString, false); }

// The component is the connection's context: once a host destroys it, the
// parser's events go nowhere.
template <typename... Args>
void relay(Quorvane& q, bnetchat& chatbot, void (bnetchat::*signal)(Args...), void (*handler)(Quorvane&, Args...)) {
  Quorvane* host = &q;
  QObject::connect(&chatbot, signal, host, [host, handler](Args... args) { handler(*host, args...); });
}

}  // namespace

void listenToChatbot(Quorvane& q, bnetchat& chatbot) {
  relay(q, chatbot, &bnetchat::OnUser, chatbot_OnUser);
  relay(q, chatbot, &bnetchat::OnJoin, chatbot_OnJoin);
  relay(q, chatbot, &bnetchat::OnLeave, chatbot_OnLeave);
  relay(q, chatbot, &bnetchat::OnWhisperFrom, chatbot_OnWhisperFrom);
  relay(q, chatbot, &bnetchat::OnTalk, chatbot_OnTalk);
  relay(q, chatbot, &bnetchat::OnChannel, chatbot_OnChannel);
  relay(q, chatbot, &bnetchat::OnFlags, chatbot_OnFlags);
  relay(q, chatbot, &bnetchat::OnWhisperTo, chatbot_OnWhisperTo);
  relay(q, chatbot, &bnetchat::OnInfo, chatbot_OnInfo);
  relay(q, chatbot, &bnetchat::OnError, chatbot_OnError);
  relay(q, chatbot, &bnetchat::OnEmote, chatbot_OnEmote);
  relay(q, chatbot, &bnetchat::OnUnknown, chatbot_OnUnknown);
}

void raiseSimulatedChatEvent(Quorvane& q, const QByteArray& eventType, QByteArray& message,
                             const QByteArray& username, qint32 flags, qint32 ping) {
  if (eventType == "user" || eventType == "join") {
    const QByteArray product = productOfStatstring(message);
    message = describedStatstring(message);
    if (eventType == "user")
      emit q.UserInChannel(username, flags, message, ping, product, true);
    else
      emit q.UserJoins(username, flags, message, ping, product, true);
  } else if (eventType == "talk") {
    emit q.UserTalk(username, flags, message, ping, true);
  } else if (eventType == "leave") {
    emit q.UserLeaves(username, flags, true);
  } else if (eventType == "whisperfrom") {
    emit q.WhisperFromUser(username, flags, message, true);
  } else if (eventType == "channel") {
    emit q.JoinedChannel(message, flags, true);
  } else if (eventType == "flags") {
    emit q.FlagsUpdate(username, flags, message, ping, true);
  } else if (eventType == "whisperto") {
    emit q.WhisperToUser(username, flags, message, ping, true);
  } else if (eventType == "info") {
    emit q.ServerInfo(message, true);
  } else if (eventType == "error") {
    emit q.ServerError(message, true);
  } else if (eventType == "emote") {
    emit q.UserEmote(username, flags, message, true);
  } else {
    emit q.SomethingUnknown(message, true);
  }
}

}  // namespace quorvane
