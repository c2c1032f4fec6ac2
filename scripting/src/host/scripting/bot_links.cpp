// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/bot_links.h"

#include "settings/text_decoding.h"

#include <quorvane/quorvane.h>

namespace scripting {

namespace {

QString text(const QByteArray& bytes) { return dravel::decodeText(bytes); }

}  // namespace

std::unique_ptr<QObject> linkBot(int id, Quorvane& c, std::function<const BotState*()> state,
                                 std::function<void(const BotEvent&)> deliver) {
  auto links = std::make_unique<QObject>();
  QObject* on = links.get();
  // A user as the bot's channel list knows them, with what the event says.
  const auto userOf = [state](const QByteArray& username, qint32 flags, qint32 ping) {
    ChannelUser user;
    if (const BotState* s = state()) {
      if (const ChannelUser* known = s->find(text(username))) user = *known;
    }
    user.name = text(username);
    user.flags = flags;
    user.ping = ping;
    return user;
  };
  const auto plain = [id, deliver](const char* name, QStringList args) {
    deliver({id, QString::fromLatin1(name), std::nullopt, std::nullopt, std::move(args)});
  };
  const auto withUser = [id, deliver](const char* name, ChannelUser user, std::optional<QString> said = {}) {
    deliver({id, QString::fromLatin1(name), std::move(user), std::move(said), {}});
  };
  const auto listed = [](const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                         const QByteArray& Product) {
    return ChannelUser{text(Username), text(Product), flags, Ping, text(Message)};
  };

  QObject::connect(&c, &Quorvane::LoggedOnAs, on,
                   [plain](const QByteArray& Username, const QByteArray&, const QByteArray&) {
                     plain("loggedOn", {text(Username)});
                   });
  QObject::connect(&c, &Quorvane::JoinedChannel, on, [plain](const QByteArray& ChannelName, qint32, bool Simulated) {
    if (!Simulated) plain("channel", {text(ChannelName)});
  });
  QObject::connect(&c, &Quorvane::UserInChannel, on,
                   [withUser, listed](const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                                      const QByteArray& Product, bool Simulated) {
                     if (!Simulated) withUser("user", listed(Username, flags, Message, Ping, Product));
                   });
  QObject::connect(&c, &Quorvane::UserJoins, on,
                   [withUser, listed](const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                                      const QByteArray& Product, bool Simulated) {
                     if (!Simulated) withUser("join", listed(Username, flags, Message, Ping, Product));
                   });
  QObject::connect(&c, &Quorvane::UserLeaves, on,
                   [withUser, userOf, state](const QByteArray& Username, qint32 flags, bool Simulated) {
                     if (Simulated) return;
                     // The user as last known: a leave carries no ping.
                     const BotState* s = state();
                     const ChannelUser* known = s ? s->find(text(Username)) : nullptr;
                     withUser("leave", userOf(Username, flags, known ? known->ping : 0));
                   });
  QObject::connect(
      &c, &Quorvane::FlagsUpdate, on,
      [withUser, userOf](const QByteArray& Username, qint32 flags, const QByteArray&, qint32 Ping, bool Simulated) {
        if (!Simulated) withUser("flags", userOf(Username, flags, Ping));
      });
  QObject::connect(&c, &Quorvane::UserTalk, on,
                   [withUser, userOf](const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                                      bool Simulated) {
                     if (!Simulated) withUser("talk", userOf(Username, flags, Ping), text(Message));
                   });
  QObject::connect(
      &c, &Quorvane::UserEmote, on,
      [withUser, userOf](const QByteArray& Username, qint32 flags, const QByteArray& Message, bool Simulated) {
        if (!Simulated) withUser("emote", userOf(Username, flags, 0), text(Message));
      });
  QObject::connect(
      &c, &Quorvane::WhisperFromUser, on,
      [withUser, userOf](const QByteArray& Username, qint32 flags, const QByteArray& Message, bool Simulated) {
        if (!Simulated) withUser("whisper", userOf(Username, flags, 0), text(Message));
      });
  QObject::connect(&c, &Quorvane::ServerInfo, on, [plain](const QByteArray& Message, bool Simulated) {
    if (!Simulated) plain("info", {text(Message)});
  });
  QObject::connect(&c, &Quorvane::ServerError, on, [plain](const QByteArray& Message, bool Simulated) {
    if (!Simulated) plain("error", {text(Message)});
  });
  QObject::connect(&c, &Quorvane::LogonFailed, on, [plain](const QByteArray& Reason, const QByteArray& Description) {
    plain("logonFailed", {text(Reason), text(Description)});
  });
  QObject::connect(&c, &Quorvane::BnetDisconnected, on, [plain] { plain("disconnected", {}); });
  return links;
}

}  // namespace scripting
