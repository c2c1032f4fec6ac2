// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/bot_links.h"

#include "settings/text_decoding.h"

#include <quorvane/quorvane.h>

namespace scripting {

namespace {

// All bytes from the component go through this one decoding, so the names in events match the
// names kept in the bot's state.
QString text(const QByteArray& bytes) { return dravel::decodeText(bytes); }

// Friends and the clan: each change one event, the friend or member whole.
void linkFriendsAndClan(int id, Quorvane& c, QObject& on, const std::function<const BotState*()>& state,
                        const std::function<void(const BotEvent&)>& deliver) {
  // Each lambda copies id and deliver because it runs long after this function has returned, for
  // as long as the connections on `on` last.
  const auto numbers = [id, deliver](const char16_t* name, QList<qint32> values, QStringList args = {}) {
    BotEvent event{id, QString::fromUtf16(name), std::nullopt, std::nullopt, std::move(args)};
    event.numbers = std::move(values);
    deliver(event);
  };
  // A "friend" event: the first arg names the kind of change, and numbers holds the list entries
  // involved.
  const auto friendEvent = [id, deliver](const char* kind, Friend f, QList<qint32> entries) {
    BotEvent event{id, QStringLiteral("friend"), std::nullopt, std::nullopt, {QString::fromLatin1(kind)}};
    event.friendEntry = std::move(f);
    event.numbers = std::move(entries);
    deliver(event);
  };
  // The friend as last known, for a removal or a move.
  const auto knownFriend = [state](qint32 entry, const QByteArray& account) {
    // Starts empty; if the state has no match, only the account is set below.
    Friend f;
    if (const BotState* s = state()) {
      // Keeps the last case-insensitive match, but stops early at one whose index is the entry.
      // With the same account at indices 1 and 3, entry 1 gives index 1, while entry 5 gives index
      // 3.
      for (size_t i = 0; i < s->friends.size(); ++i) {
        if (s->friends[i].account.compare(text(account), Qt::CaseInsensitive) != 0) continue;
        f = s->friends[i];
        if (qint32(i) == entry) break;
      }
    }
    // The account takes the spelling the event used, not the stored one.
    f.account = text(account);
    return f;
  };
  using FriendSignal = void (Quorvane::*)(qint32, const QByteArray&, const QByteArray&, const QByteArray&,
                                          const QByteArray&, const QByteArray&, qint32, qint32);
  // The three signals share one signature, so one loop connects them all and only the kind
  // differs.
  const std::pair<FriendSignal, const char*> told[] = {
      {&Quorvane::FriendListed, "listed"}, {&Quorvane::FriendUpdate, "update"}, {&Quorvane::FriendAdded, "added"}};
  for (const auto& one : told) {
    // kind points at a string literal, so the lambda can keep the pointer as long as it likes.
    const char* kind = one.second;
    QObject::connect(&c, one.first, &on,
                     [friendEvent, kind](qint32 Entry, const QByteArray& Account, const QByteArray& Location,
                                         const QByteArray& Status, const QByteArray& Product,
                                         const QByteArray& LocationName, qint32 LocationId, qint32 StatusBits) {
                       // No account: an entry beyond the list, no friend of the bot's.
                       if (Account.isEmpty()) return;
                       // The friend is built from the signal in the struct's field order; the
                       // entry goes in numbers.
                       friendEvent(kind,
                                   {text(Account), text(Location), text(Status), text(Product), text(LocationName),
                                    LocationId, StatusBits},
                                   {Entry});
                     });
  }
  QObject::connect(&c, &Quorvane::FriendsList, &on, [numbers](qint32 Count) { numbers(kFriendsListEvent, {Count}); });
  QObject::connect(&c, &Quorvane::FriendRemoved, &on,
                   [friendEvent, knownFriend](qint32 Entry, const QByteArray& Account) {
                     // The state is looked up before deliver applies the removal, so the event
                     // carries the friend as it was.
                     friendEvent("removed", knownFriend(Entry, Account), {Entry});
                   });
  QObject::connect(&c, &Quorvane::FriendMoved, &on,
                   [friendEvent, knownFriend](qint32 OldEntry, qint32 NewEntry, const QByteArray& Account) {
                     // Numbers hold the new entry first, then the old one; the old entry is used
                     // for the lookup because the state still has the friend there.
                     friendEvent("moved", knownFriend(OldEntry, Account), {NewEntry, OldEntry});
                   });

  // A member with the rank and status it had before the event: -1 each when it was not known.
  // The bot's own rank change says what it was, and who changed it.
  const auto memberEvent = [id, deliver, state](const char* kind, ClanMember m, std::optional<qint32> oldRank = {},
                                                const QString& changedBy = {}) {
    // The member is looked up before the event is applied. numbers[0] is the given old rank, else
    // the known rank, else -1; numbers[1] is the known status or -1. An unknown member's update
    // gives {-1, -1}.
    const BotState* s = state();
    const ClanMember* known = s ? s->findMember(m.name) : nullptr;
    BotEvent event{id, QStringLiteral("clanMember"), std::nullopt, std::nullopt, {QString::fromLatin1(kind)}};
    // Args are the kind, then who changed it; that second arg exists only when an old rank was
    // passed.
    if (oldRank) event.args.append(changedBy);
    event.numbers = {oldRank ? *oldRank : known ? known->rank : -1, known ? known->status : -1};
    event.member = std::move(m);
    deliver(event);
  };
  QObject::connect(&c, &Quorvane::ClanInfo, &on,
                   [numbers](const QByteArray& Tag, qint32 Rank, const QByteArray& RankWord) {
                     // The rank goes in numbers; the tag and rank word go in args.
                     numbers(kClanInfoEvent, {Rank}, {text(Tag), text(RankWord)});
                   });
  // The first argument is ignored; only the count is told.
  QObject::connect(&c, &Quorvane::ClanMemberList, &on,
                   [numbers](qint32, qint32 Count) { numbers(kClanMemberListEvent, {Count}); });
  using MemberSignal =
      void (Quorvane::*)(const QByteArray&, qint32, const QByteArray&, qint32, const QByteArray&, const QByteArray&);
  const std::pair<MemberSignal, const char*> members[] = {{&Quorvane::ClanMember, "listed"},
                                                          {&Quorvane::ClanMemberUpdate, "update"}};
  for (const auto& member : members) {
    const char* kind = member.second;
    QObject::connect(
        &c, member.first, &on,
        [memberEvent, kind](const QByteArray& Username, qint32 Rank, const QByteArray& RankWord, qint32 Status,
                            const QByteArray& StatusWord, const QByteArray& Location) {
          // Fields follow ClanMember's order: name, rank, rank word, status, status word,
          // location.
          memberEvent(kind, {text(Username), Rank, text(RankWord), Status, text(StatusWord), text(Location)});
        });
  }
  QObject::connect(&c, &Quorvane::ClanMemberRemoved, &on, [memberEvent, state](const QByteArray& Username) {
    const BotState* s = state();
    const ClanMember* known = s ? s->findMember(text(Username)) : nullptr;
    // A removed member keeps the fields it was last known by, so scripts see what it was.
    ClanMember m = known ? *known : ClanMember{};
    m.name = text(Username);
    memberEvent("removed", std::move(m));
  });
  QObject::connect(
      &c, &Quorvane::ClanRankChanged, &on,
      [memberEvent, state](qint32 OldRank, qint32 NewRank, const QByteArray& RankWord, const QByteArray& ChangedBy) {
        const BotState* s = state();
        // With no state yet, the name is empty and no member can be found.
        const QString self = s ? s->name : QString();
        const ClanMember* known = s ? s->findMember(self) : nullptr;
        // When the bot is missing from the member list, it is taken to be online with status 1;
        // the rank fields are overwritten next.
        ClanMember m = known ? *known : ClanMember{self, 0, {}, 1, QStringLiteral("online"), {}};
        m.rank = NewRank;
        m.rankWord = text(RankWord);
        // The server's old rank is passed explicitly, so it wins over whatever rank the state
        // held.
        memberEvent("rank", std::move(m), OldRank, text(ChangedBy));
      });
  QObject::connect(&c, &Quorvane::ClanMOTD, &on, [id, deliver](qint32, const QByteArray& Message) {
    // The first argument is ignored; the message is the only arg.
    deliver({id, QStringLiteral("clanMotd"), std::nullopt, std::nullopt, {text(Message)}});
  });
  QObject::connect(&c, &Quorvane::ClanInvitation, &on,
                   [numbers](qint32 Invitation, const QByteArray& Tag, const QByteArray& ClanName,
                             const QByteArray& Inviter, bool Founding, const QList<QByteArray>& Invited) {
                     // Args are the tag, the clan name, the inviter, then each invited name;
                     // numbers are the invitation and founding as 1 or 0.
                     QStringList args{text(Tag), text(ClanName), text(Inviter)};
                     for (const QByteArray& name : Invited) args.append(text(name));
                     numbers(u"clanInvitation", {Invitation, Founding ? 1 : 0}, std::move(args));
                   });
}

}  // namespace

std::unique_ptr<QObject> linkBot(int id, Quorvane& c, std::function<const BotState*()> state,
                                 std::function<void(const BotEvent&)> deliver) {
  // Every connection uses this object as its context, so destroying it cuts them all; the caller
  // keeps it for as long as events should flow.
  auto links = std::make_unique<QObject>();
  QObject* on = links.get();
  // A user as the bot's channel list knows them, with what the event says.
  const auto userOf = [state](const QByteArray& username, qint32 flags, qint32 ping) {
    // Starts from the channel list's copy, keeping its product and message; the name, flags and
    // ping then come from the event.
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
  // A listing or a join carries the whole user, so no lookup is needed; fields are name, product,
  // flags, ping, message.
  const auto listed = [](const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                         const QByteArray& Product) {
    return ChannelUser{text(Username), text(Product), flags, Ping, text(Message)};
  };

  QObject::connect(&c, &Quorvane::LoggedOnAs, on,
                   [plain](const QByteArray& Username, const QByteArray&, const QByteArray&) {
                     plain("loggedOn", {text(Username)});
                   });
  QObject::connect(&c, &Quorvane::JoinedChannel, on, [plain](const QByteArray& ChannelName, qint32, bool Simulated) {
    // Joins the host made up are dropped, as with every Simulated check below; the second argument
    // is ignored.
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
                     // A leave has no ping, so the last known one is kept, or 0 when the user was
                     // not listed.
                     withUser("leave", userOf(Username, flags, known ? known->ping : 0));
                   });
  QObject::connect(
      &c, &Quorvane::FlagsUpdate, on,
      [withUser, userOf](const QByteArray& Username, qint32 flags, const QByteArray&, qint32 Ping, bool Simulated) {
        // The event's ping replaces the known one; the third argument is ignored.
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
        // Emotes and whispers carry no ping, so it is set to 0 even when one was known.
        if (!Simulated) withUser("emote", userOf(Username, flags, 0), text(Message));
      });
  QObject::connect(
      &c, &Quorvane::WhisperFromUser, on,
      [withUser, userOf](const QByteArray& Username, qint32 flags, const QByteArray& Message, bool Simulated) {
        // A whisperer who is not in the channel gets only the name and flags.
        if (!Simulated) withUser("whisper", userOf(Username, flags, 0), text(Message));
      });
  QObject::connect(&c, &Quorvane::ServerInfo, on, [plain](const QByteArray& Message, bool Simulated) {
    if (!Simulated) plain("info", {text(Message)});
  });
  QObject::connect(&c, &Quorvane::ServerError, on, [plain](const QByteArray& Message, bool Simulated) {
    if (!Simulated) plain("error", {text(Message)});
  });
  QObject::connect(&c, &Quorvane::LogonFailed, on, [plain](const QByteArray& Reason, const QByteArray& Description) {
    // Logon failures and disconnects carry no Simulated flag, so they are always delivered.
    plain("logonFailed", {text(Reason), text(Description)});
  });
  QObject::connect(&c, &Quorvane::BnetDisconnected, on, [plain] { plain("disconnected", {}); });
  // The friend and clan connections share the same context, so they go with the returned object
  // too.
  linkFriendsAndClan(id, c, *on, state, deliver);
  return links;
}

}  // namespace scripting
