// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/keeper.h"

#include "keeper/clan_state.h"
#include "keeper/keeper_state.h"
#include "keeper/name_rules.h"
#include "keeper/rules/rule_book.h"
#include "keeper/store_access.h"
#include "keeper/users_store.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace keeper {

namespace {

// Names from the server and texts from the database go into lines the bot
// sends: a NUL would cut such a line short and a line break would start
// another, so both become spaces.
QByteArray OneLine(QByteArray line) {
  for (char& c : line) {
    if (c == '\0' || c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

// A /kick or /ban line. Server commands are never cut into pieces, so a long
// reason is shortened to keep the line within what the server takes.
QByteArray RemovalLine(bool kick, const QByteArray& username, const QByteArray& reason) {
  constexpr qsizetype kMaxReason = 100;
  QByteArray line = (kick ? "/kick " : "/ban ") + CommandTarget(username);
  if (!reason.isEmpty()) line += ' ' + reason.left(kMaxReason);
  return OneLine(line);
}

}  // namespace

Keeper::Keeper(StoreAccess& access, KeeperConfig config, Clock clock)
    : access_(access),
      config_(std::move(config)),
      clock_(std::move(clock)),
      list_(std::make_unique<AccessList>()),
      rules_(std::make_unique<RuleBook>()),
      state_(std::make_unique<State>()),
      clan_(std::make_unique<ClanState>()) {}

Keeper::Keeper(UsersStore& store, KeeperConfig config, Clock clock)
    : ownedAccess_(std::make_unique<ImmediateStoreAccess>(store)),
      access_(*ownedAccess_),
      config_(std::move(config)),
      clock_(std::move(clock)),
      list_(std::make_unique<AccessList>()),
      rules_(std::make_unique<RuleBook>()),
      state_(std::make_unique<State>()),
      clan_(std::make_unique<ClanState>()) {}

Keeper::~Keeper() { ReleaseVoice(); }

void Keeper::Load(Loaded done) {
  reading_ = true;
  auto snapshot = std::make_shared<Snapshot>();
  access_.Run([snapshot](UsersStore& store) { ReadStore(store, *snapshot); },
              [this, life = std::weak_ptr<int>(life_), snapshot, done = std::move(done)] {
                if (life.expired()) return;
                reading_ = false;
                if (snapshot->ok) Apply(*snapshot);
                if (done) done(snapshot->ok, snapshot->error);
                if (snapshot->ok) CatchUp();
              });
}

bool Keeper::Load(QString* error) {
  bool finished = false;
  bool ok = false;
  Load([&](bool loaded, const QString& why) {
    finished = true;
    ok = loaded;
    if (error) *error = why;
  });
  if (!finished && error) *error = QStringLiteral("the users database is still being read");
  return ok;
}

void Keeper::Apply(Snapshot& snapshot) {
  // The old list is let go of on the store's side: a long one takes a while to free.
  std::shared_ptr<AccessList> old = std::move(list_);
  list_ = std::move(snapshot.list);
  std::shared_ptr<RuleBook> oldRules = std::move(rules_);
  rules_ = snapshot.rules ? std::move(snapshot.rules) : std::make_unique<RuleBook>();
  if ((old && old->Size() > 0) || !oldRules->Rules().empty()) {
    access_.Run([old = std::move(old), oldRules = std::move(oldRules)](UsersStore&) {}, {});
  }
  state_->bans.clear();
  for (Ban& ban : snapshot.data.Bans) {
    const QByteArray key = State::BanKey(ban.Channel, ban.Name);
    state_->bans.insert(key, std::move(ban));
  }
  state_->mail.clear();
  for (Mail& mail : snapshot.data.Mails) state_->mail[FoldName(mail.Recipient)].push_back(std::move(mail));
  loaded_ = true;
}

Output Keeper::Refresh() {
  Output out;
  if (!loaded_) return out;
  SettleBans(out);
  if (reading_) {
    // The change may have come after the look under way: look again after it.
    refreshAgain_ = true;
    return out;
  }
  reading_ = true;
  auto snapshot = std::make_shared<Snapshot>();
  Output* const outer = std::exchange(current_, &out);
  access_.Run(
      [snapshot](UsersStore& store) {
        if (store.ChangedElsewhere()) ReadStore(store, *snapshot);
      },
      [this, life = std::weak_ptr<int>(life_), snapshot] {
        if (life.expired()) return;
        reading_ = false;
        Output later;
        if (std::exchange(refreshAgain_, false)) {
          Output again = Refresh();
          later.Actions = std::move(again.Actions);
          later.Notices = std::move(again.Notices);
        }
        if (!snapshot->read) return Deliver(std::move(later));
        if (snapshot->ok) {
          Apply(*snapshot);
          // Someone may have put a user here on the shitlist, or banned him.
          if (Speaking()) LookAtChannel(false, later);
        }
        // The host asks again and again; a failure that lasts is told once, and its end once.
        if (!snapshot->ok && !state_->refreshFailing) {
          Note({}, Notice::Kind::Problem, snapshot->error.toUtf8(), {}, later);
        }
        if (snapshot->ok && state_->refreshFailing) {
          Note({}, Notice::Kind::Done, "the users database is back; its users, bans and mail were read again", {},
               later);
        }
        state_->refreshFailing = !snapshot->ok;
        Deliver(std::move(later));
      });
  current_ = outer;
  return out;
}

void Keeper::Store(Output& out, StoreJob job, StoreThen then) {
  auto result = std::make_shared<StoreResult>();
  Output* const outer = std::exchange(current_, &out);
  // The changes the store records in its history name this bot.
  access_.Run(
      [result, job = std::move(job), bot = state_->selfName](UsersStore& store) {
        store.RecordAs(true, bot);
        job(store, *result);
      },
      [this, life = std::weak_ptr<int>(life_), result, then = std::move(then)] {
        if (life.expired()) return;
        Output later;
        then(*result, later);
        Deliver(std::move(later));
      });
  current_ = outer;
}

Keeper::Asker Keeper::Reach(const Asker& asker) const {
  Asker now = asker;
  const bool moved = asker.Channel != state_->channelSerial || (asker.Here && !state_->present.Contains(asker.Name));
  if (asker.via == Asker::Via::Channel && moved) now.via = Asker::Via::Whisper;
  return now;
}

const Entry* Keeper::Intended(const QByteArray& name) const {
  const auto it = state_->intended.constFind(FoldName(name));
  if (it == state_->intended.constEnd()) return list_->Find(name);
  return it->entry ? &*it->entry : nullptr;
}

void Keeper::WriteEntry(const Asker& asker, Entry entry, bool remove, Output& out,
                        std::function<void(const Entry& entry, bool removed, Output& out)> then) {
  const QByteArray key = FoldName(entry.Name);
  State::Intent& intent = state_->intended[key];
  intent.entry = remove ? std::nullopt : std::optional<Entry>(entry);
  ++intent.writes;
  Store(
      out,
      [entry, remove, by = asker.Name](UsersStore& store, StoreResult& result) {
        result.ok = remove ? store.RemoveEntry(entry.Name, by, &result.flag, &result.error)
                           : store.PutEntry(entry, &result.error);
      },
      [this, asker, entry, remove, key, then = std::move(then)](const StoreResult& result, Output& later) {
        const auto it = state_->intended.find(key);
        if (it != state_->intended.end() && --it->writes <= 0) state_->intended.erase(it);
        if (!Saved(result.ok, result.error, Reach(asker), later)) return;
        if (remove) {
          list_->Remove(entry.Name);
        } else {
          list_->Put(entry);
        }
        then(entry, result.flag, later);
      });
}

void Keeper::ReadStore(UsersStore& store, Snapshot& snapshot) {
  snapshot.read = true;
  snapshot.ok = store.Load(&snapshot.data, &snapshot.error);
  if (!snapshot.ok) return;
  snapshot.list = std::make_unique<AccessList>();
  snapshot.list->Assign(std::move(snapshot.data.Entries));
  snapshot.rules = std::make_unique<RuleBook>(std::move(snapshot.data.Rules));
}

bool Keeper::IsSelf(const QByteArray& username) const {
  return !state_->selfAccount.isEmpty() && SameName(AccountOf(username), state_->selfAccount);
}

Output Keeper::LoggedOnAs(const QByteArray& Username) {
  state_->selfAccount = AccountOf(Username);
  state_->selfName = Username;
  return {};
}

Output Keeper::JoinedChannel(const QByteArray& ChannelName) {
  Output out;
  ReleaseVoice();
  // Removed from its channel: the bot goes back.
  if (!state_->rejoin.isEmpty() && !ChannelName.isEmpty() && !SameName(ChannelName, state_->rejoin)) {
    out.Actions.push_back({Action::Kind::Command, OneLine("/join " + state_->rejoin), {}});
    Note({}, Notice::Kind::Done, "removed from " + state_->rejoin + "; joining it again", {}, out);
  }
  state_->rejoin.clear();
  state_->channel = ChannelName;
  ++state_->channelSerial;
  state_->present.Clear();
  state_->facts.clear();
  state_->activeAt.clear();
  state_->operatorBeforeLoad = false;
  state_->pendingBans.clear();
  state_->removing.clear();
  state_->banRefused = false;
  state_->voiceDoubts.clear();  // each was for the channel left
  if (loaded_ && operator_) {
    Note({}, Notice::Kind::Done, "no longer a channel operator (left the channel)", {}, out);
  }
  operator_ = false;
  ClaimVoice(out);
  return out;
}

Output Keeper::Disconnected() {
  Output out = JoinedChannel({});
  ForgetClanRequests(out);
  clan_->Forget();
  state_->selfAccount.clear();
  state_->selfName.clear();
  return out;
}

Output Keeper::UserInChannel(const QByteArray& Username, qint32 flags, UserFacts facts) {
  Output out;
  if (!IsSelf(Username)) {
    facts.Flags = flags;
    state_->facts.insert(FoldName(Username), std::move(facts));
    state_->activeAt.insert(FoldName(Username), clock_());
  }
  if (!loaded_) return SeenBeforeLoad(Username, flags);
  if (IsSelf(Username)) {
    SetOperator((flags & kOperatorFlag) != 0, out);
    return out;
  }
  UserSeen(Username, false, out);
  return out;
}

Output Keeper::UserJoins(const QByteArray& Username, qint32 flags, UserFacts facts) {
  Output out;
  if (!IsSelf(Username)) {
    facts.Flags = flags;
    state_->facts.insert(FoldName(Username), std::move(facts));
    state_->activeAt.insert(FoldName(Username), clock_());
  }
  if (!loaded_) return SeenBeforeLoad(Username, flags);
  if (IsSelf(Username)) {
    SetOperator((flags & kOperatorFlag) != 0, out);
    return out;
  }
  UserSeen(Username, true, out);
  if (!state_->removing.contains(FoldName(Username))) CountMove(Username, true, out);
  return out;
}

// Before the list is read, the channel is only noted: the read may end after
// the logon, and what was there then is looked at once it has (CatchUp).
Output Keeper::SeenBeforeLoad(const QByteArray& username, qint32 flags) {
  if (IsSelf(username)) {
    state_->operatorBeforeLoad = (flags & kOperatorFlag) != 0;
  } else {
    state_->present.Add(username);
  }
  return {};
}

void Keeper::CatchUp() {
  Output later;
  if (std::exchange(state_->operatorBeforeLoad, false)) {
    SetOperator(true, later);
  } else {
    ClaimVoice(later);
  }
  Deliver(std::move(later));
}

void Keeper::UserSeen(const QByteArray& username, bool joined, Output& out) {
  state_->present.Add(username);
  if (!Speaking()) return;
  if (operator_ && OnSight(username, out)) return;
  DeliverMail(username, out);
  if (!joined || config_.Greet.isEmpty()) return;
  const qint64 channel = state_->channelSerial;
  WhenVoiced(out, [this, username, channel](Output& later) {
    if (channel == state_->channelSerial && state_->present.Contains(username)) Greet(username, later);
  });
}

Output Keeper::UserLeaves(const QByteArray& Username) {
  Output out;
  // A user banned goes: the ban took.
  for (const State::PendingBan& pending : state_->pendingBans) {
    if (pending.unban || !SameName(pending.user, Username)) continue;
    Note(pending.asker, Notice::Kind::Done,
         pending.reason.isEmpty() ? QByteArray("banned") : "banned (" + pending.reason + ")", ShownName(pending.user),
         out);
    break;
  }
  state_->present.Remove(Username);
  state_->ForgetUser(Username);
  if (loaded_ && !IsSelf(Username)) CountMove(Username, false, out);
  return out;
}

Output Keeper::FlagsUpdate(const QByteArray& Username, qint32 flags) {
  Output out;
  if (!loaded_ && IsSelf(Username)) return SeenBeforeLoad(Username, flags);
  if (loaded_ && IsSelf(Username)) SetOperator((flags & kOperatorFlag) != 0, out);
  return out;
}

void Keeper::SetOperator(bool holds, Output& out) {
  if (holds == operator_) return;
  operator_ = holds;
  state_->banRefused = false;
  state_->removing.clear();
  // A bot with the status is preferred as the voice, one without it gives way.
  ClaimVoice(out);
  if (!holds) {
    state_->pendingBans.clear();
    Note({}, Notice::Kind::Done, "no longer a channel operator in " + state_->channel, {}, out);
    return;
  }
  Note({}, Notice::Kind::Done, "channel operator in " + state_->channel, {}, out);
  // The users who were there before the status came.
  if (Speaking()) LookAtChannel(false, out);
}

bool Keeper::Voiced() const { return !server_.isEmpty() && !state_->selfName.isEmpty() && !state_->channel.isEmpty(); }

bool Keeper::Speaking() const { return !Voiced() || state_->voiceUntil > clock_(); }

Output Keeper::Heartbeat() {
  Output out;
  if (!loaded_) return out;
  SettleBans(out);
  RemoveIdle(out);
  if (!Voiced()) return out;
  // The holder renews once a third of its claim has gone by; until then,
  // without operator status, it asks with the claim it has (the store has
  // nothing to write), so that it learns soon when a bot with the status took
  // the voice over.
  const qint64 left = state_->voiceUntil - clock_();
  const bool due = left <= kVoiceLeaseMs * 2 / 3;
  // Nobody takes the voice from a holder with the status while it renews.
  if (!due && operator_) return out;
  ClaimVoice(out, due ? 0 : state_->voiceUntil);
  return out;
}

void Keeper::ClaimVoice(Output& out, qint64 keepUntil) {
  if (!loaded_ || !Voiced()) return;
  if (state_->claiming) {
    state_->claimAgain = true;
    return;
  }
  state_->claiming = true;
  const QByteArray key = server_ + '\n' + FoldName(state_->channel);
  state_->voiceKey = key;
  const QByteArray bot = state_->selfName;
  const bool holds = operator_;
  const qint64 now = clock_();
  const qint64 until = keepUntil > 0 ? keepUntil : now + kVoiceLeaseMs;
  const qint64 channel = state_->channelSerial;
  Store(
      out,
      [key, bot, holds, until, now](UsersStore& store, StoreResult& result) {
        result.ok = store.ClaimVoice(key, bot, holds, until, now, &result.holder, &result.error);
      },
      [this, channel, until, now](const StoreResult& result, Output& later) {
        state_->claiming = false;
        if (channel == state_->channelSerial) {
          // A failure that lasts is told once; the claim held so far runs out.
          if (!result.ok && !state_->voiceFailing) Note({}, Notice::Kind::Problem, result.error.toUtf8(), {}, later);
          state_->voiceFailing = !result.ok;
          if (result.ok) {
            state_->voiceCheckedAt = now;
            VoiceIs(result.holder, until, later);
          }
        }
        if (std::exchange(state_->claimAgain, false)) ClaimVoice(later);
      });
}

void Keeper::WhenVoiced(Output& out, std::function<void(Output&)> act) {
  const bool sure = operator_ || !Voiced() || clock_() - state_->voiceCheckedAt <= kVoiceDoubtMs;
  if (sure && state_->voiceDoubts.empty()) {
    act(out);
    return;
  }
  // A store that hangs does not gather the channel's chatter without end.
  constexpr size_t kMostDoubts = 64;
  if (state_->voiceDoubts.size() >= kMostDoubts) return;
  state_->voiceDoubts.push_back(std::move(act));
  if (!state_->voiceAsking) AskVoice(out);
}

void Keeper::AskVoice(Output& out) {
  state_->voiceAsking = true;
  const QByteArray key = state_->voiceKey;
  const QByteArray bot = state_->selfName;
  const qint64 until = state_->voiceUntil;
  const qint64 now = clock_();
  const qint64 channel = state_->channelSerial;
  // Asked with the claim held, as a heartbeat asks: the store has nothing to write.
  Store(
      out,
      [key, bot, until, now](UsersStore& store, StoreResult& result) {
        result.ok = store.ClaimVoice(key, bot, false, until, now, &result.holder, &result.error);
      },
      [this, channel, until, now](const StoreResult& result, Output& later) {
        state_->voiceAsking = false;
        if (channel != state_->channelSerial) {
          // What was asked meanwhile is for the channel the bot is in now.
          if (!state_->voiceDoubts.empty()) AskVoice(later);
          return;
        }
        if (result.ok) {
          state_->voiceCheckedAt = now;
          VoiceIs(result.holder, until, later);
        }
        // A store that fails leaves the claim held so far to run out.
        std::vector<std::function<void(Output&)>> acts = std::exchange(state_->voiceDoubts, {});
        if (!Speaking()) return;
        for (auto& act : acts) act(later);
      });
}

void Keeper::ReleaseVoice() {
  if (state_->voiceKey.isEmpty()) return;
  // The store gives it up only if this bot holds it; a claim on its way runs first.
  if (state_->voiceUntil > 0 || state_->claiming) {
    access_.RunDetached([key = state_->voiceKey, bot = state_->selfName](UsersStore& store) {
      QString ignored;  // unreleased, it runs out
      store.ReleaseVoice(key, bot, &ignored);
    });
  }
  state_->voiceKey.clear();
  state_->voiceHolder.clear();
  state_->voiceUntil = 0;
}

void Keeper::VoiceIs(const QByteArray& holder, qint64 until, Output& out) {
  const bool was = Speaking();
  const bool held = holder == state_->selfName;
  state_->voiceUntil = held ? until : 0;
  const QByteArray before = std::exchange(state_->voiceHolder, holder);
  if (held) {
    if (was) return;
    Note({}, Notice::Kind::Done, "speaks for " + state_->channel, {}, out);
    // What the voice before it left undone: users it did not remove, mail it did not deliver.
    LookAtChannel(true, out);
    return;
  }
  if (holder.isEmpty() || (!was && before == holder)) return;
  Note({}, Notice::Kind::Done, "quiet in " + state_->channel + ": " + holder + " speaks for it", {}, out);
}

void Keeper::LookAtChannel(bool mail, Output& out) {
  const std::vector<QByteArray> users = state_->present.Names();
  for (const QByteArray& user : users) {
    if (operator_ && OnSight(user, out)) continue;
    if (mail) DeliverMail(user, out);
  }
}

bool Keeper::OnSight(const QByteArray& username, Output& out) {
  if (IsSelf(username)) return false;
  const QByteArray account = AccountOf(username);
  const Standing standing = StandingOf(account);
  if (standing.Safelist) return false;
  if (standing.Shitlist) {
    const QByteArray reason = standing.ShitlistedBy->Reason.isEmpty() ? "Shitlisted" : standing.ShitlistedBy->Reason;
    Remove(username, reason, {}, true, out);
    return true;
  }
  const auto ban = state_->bans.constFind(State::BanKey(state_->channel, account));
  if (ban != state_->bans.constEnd() && standing.Rank < ban->AuthorRank) {
    Remove(username, ban->Reason.isEmpty() ? "Banned" : ban->Reason, {}, true, out);
    return true;
  }
  if (lockdown_ && !standing.Ranked()) {
    Remove(username, "Lockdown", {}, true, out);
    return true;
  }
  return RulesOnSight(username, out);
}

void Keeper::Remove(const QByteArray& username, const QByteArray& reason, const Asker& asker, bool ban, Output& out,
                    const QByteArray& by) {
  if (state_->removing.contains(FoldName(username))) return;  // already on its way out
  // No server names a user so; in a /kick or /ban line it would name someone else.
  if (!ValidName(CommandTarget(username))) {
    Note(asker, Notice::Kind::Refused, "not removed: no command can name this user", username, out);
    return;
  }
  state_->removing.insert(FoldName(username));
  const bool kick = !ban || state_->banRefused;
  out.Actions.push_back({Action::Kind::Removal, RemovalLine(kick, username, reason), username});
  QByteArray actor = by;
  if (actor.isEmpty()) {
    actor = asker.via == Asker::Via::Owner     ? QByteArray("owner")
            : asker.via == Asker::Via::OnSight ? "on sight"
                                               : asker.Name;
  }
  Record(kick ? "kick" : "ban", actor, ShownName(username), reason, out);
  if (!kick) {
    // Told once the server has taken it, or refused it.
    state_->pendingBans.push_back({username, reason, asker, false, clock_()});
    return;
  }
  Note(asker, Notice::Kind::Done, reason.isEmpty() ? QByteArray("kicked") : "kicked (" + reason + ")",
       ShownName(username), out);
}

void Keeper::BanOutcome(bool done, const QByteArray& refusal, Output& out) {
  const State::PendingBan pending = state_->pendingBans.front();
  state_->pendingBans.pop_front();
  const Asker to = Reach(pending.asker);
  if (pending.unban) {
    // The owner reads the note; a user is answered where they asked.
    const bool answer = to.via != Asker::Via::Owner;
    if (done) {
      if (answer) Answer(to, pending.user + " is unbanned.", out);
      Note(to, Notice::Kind::Done, "unbanned", pending.user, out);
    } else {
      if (answer) Answer(to, "Not unbanned: " + refusal, out);
      Note(to, Notice::Kind::Refused, "unban refused by the server: " + refusal, pending.user, out);
    }
    return;
  }
  if (done) {
    Note(to, Notice::Kind::Done, pending.reason.isEmpty() ? QByteArray("banned") : "banned (" + pending.reason + ")",
         ShownName(pending.user), out);
    return;
  }
  // Refused: the user, if still here, is kicked instead.
  if (!state_->present.Contains(pending.user)) return;
  out.Actions.push_back({Action::Kind::Removal, RemovalLine(true, pending.user, pending.reason), pending.user});
  QByteArray what = "ban refused by the server; kicked instead";
  if (!pending.reason.isEmpty()) what += " (" + pending.reason + ")";
  Note(to, Notice::Kind::Done, what, ShownName(pending.user), out);
}

void Keeper::SettleBans(Output& out) {
  const qint64 now = clock_();
  while (!state_->pendingBans.empty() && now - state_->pendingBans.front().sentAt >= kServerAnswerMs) {
    BanOutcome(true, {}, out);
  }
}

Output Keeper::ServerError(const QByteArray& Message) {
  Output out;
  if (!loaded_ || state_->pendingBans.empty()) return out;
  // Bans and unbans go out in the order they were asked for, and the server
  // answers each in turn: an error is for the oldest still waiting. A ban
  // waits for the refusal of bans alone; an unban takes any error.
  const QByteArray message = Message.trimmed();
  if (state_->pendingBans.front().unban) {
    BanOutcome(false, message, out);
    return out;
  }
  if (message != kBanRefused) return out;
  state_->banRefused = true;  // from now on this channel gets kicks at once
  BanOutcome(false, message, out);
  return out;
}

Output Keeper::ServerInfo(const QByteArray& Message) {
  Output out;
  if (loaded_) RemovalSeen(Message, out);
  return out;
}

Output Keeper::UserTalk(const QByteArray& Username, const QByteArray& Message) {
  Output out;
  // Another bot speaks for the channel: it answers.
  // Silence is timed whoever speaks for the channel: the voice may come here.
  if (!IsSelf(Username) && state_->present.Contains(Username)) state_->activeAt.insert(FoldName(Username), clock_());
  if (!loaded_ || IsSelf(Username) || !Speaking()) return out;
  if (RulesOnLine(Username, Message, out)) return out;
  if (!Message.startsWith(config_.Trigger)) return out;  // no command
  const qint64 channel = state_->channelSerial;
  WhenVoiced(out, [this, Username, Message, channel](Output& later) {
    if (channel == state_->channelSerial) Command({Asker::Via::Channel, Username, 0}, Message, later);
  });
  return out;
}

Output Keeper::WhisperFromUser(const QByteArray& Username, const QByteArray& Message) {
  Output out;
  if (!loaded_ || IsSelf(Username)) return out;
  DeliverMail(Username, out);
  Command({Asker::Via::Whisper, Username, 0}, Message, out);
  return out;
}

// Emotes carry no commands, but the rules read them.
Output Keeper::UserEmote(const QByteArray& Username, const QByteArray& Message) {
  Output out;
  if (!IsSelf(Username) && state_->present.Contains(Username)) state_->activeAt.insert(FoldName(Username), clock_());
  if (!loaded_ || IsSelf(Username) || !Speaking()) return out;
  RulesOnLine(Username, Message, out);
  return out;
}

Output Keeper::OwnerLine(const QByteArray& Line) {
  Output out;
  if (!loaded_) return out;
  out.Command = Command({Asker::Via::Owner, {}, kOwnerRank}, Line, out);
  return out;
}

void Keeper::DeliverMail(const QByteArray& username, Output& out) {
  if (state_->mail.isEmpty()) return;
  const auto it = state_->mail.find(FoldName(AccountOf(username)));
  if (it == state_->mail.end()) return;
  std::vector<Mail> waiting = std::move(*it);
  state_->mail.erase(it);
  const qint64 now = clock_();
  const qint64 channel = state_->channelSerial;
  const bool here = state_->present.Contains(username);
  for (Mail& mail : waiting) {
    if (mail.ClaimedUntil > now) {
      KeepMail(std::move(mail));  // another bot is delivering it
      continue;
    }
    // Claimed first, so that of several bots that see the user at once, one
    // delivers it; it leaves the store only once its whisper has left the bot.
    // Meanwhile it is out of the waiting mail, so that it is claimed once.
    const qint64 until = now + kMailClaimMs;
    Store(
        out,
        [id = mail.Id, until, now](UsersStore& store, StoreResult& result) {
          result.ok = store.ClaimMail(id, until, now, &result.flag, &result.error);
        },
        [this, mail, username, until, channel, here](const StoreResult& result, Output& later) mutable {
          if (!result.ok) Note({}, Notice::Kind::Problem, result.error.toUtf8(), username, later);
          if (!result.ok || !result.flag) return KeepMail(std::move(mail));
          mail.ClaimedUntil = until;
          // Seen in the channel and gone from it since: the whisper would
          // find no one, and the mail would be taken as delivered.
          if (here && (channel != state_->channelSerial || !state_->present.Contains(username))) {
            mail.ClaimedUntil = 0;
            Store(
                later, [id = mail.Id](UsersStore& store, StoreResult& r) { r.ok = store.ReleaseMail(id, &r.error); },
                [this, username](const StoreResult& r, Output& after) {
                  if (!r.ok) Note({}, Notice::Kind::Problem, r.error.toUtf8(), username, after);
                });
            return KeepMail(std::move(mail));
          }
          const qint64 ticket = state_->nextTicket++;
          later.Actions.push_back(
              {Action::Kind::Chat,
               OneLine("/w " + CommandTarget(username) + " Mail from " + mail.Sender + ": " + mail.Text),
               {},
               ticket});
          state_->delivering.insert(ticket, {std::move(mail), username});
        });
  }
}

void Keeper::KeepMail(Mail mail) {
  std::vector<Mail>& waiting = state_->mail[FoldName(mail.Recipient)];
  for (const Mail& m : waiting) {
    if (m.Id == mail.Id) return;
  }
  waiting.push_back(std::move(mail));
}

Output Keeper::ChatLeft(qint64 Ticket) {
  Output out;
  const std::optional<State::Delivery> taken = state_->TakeDelivery(Ticket);
  if (!taken) return out;
  const State::Delivery& delivery = *taken;
  Store(
      out,
      [id = delivery.mail.Id](UsersStore& store, StoreResult& result) {
        result.ok = store.TakeMail(id, &result.flag, &result.error);
      },
      [this, delivery](const StoreResult& result, Output& later) {
        if (!result.ok) {
          // Its claim runs out and it is delivered again: twice is better than never.
          Note({}, Notice::Kind::Problem, result.error.toUtf8(), delivery.user, later);
          return;
        }
        Note({}, Notice::Kind::Done, "mail from " + delivery.mail.Sender + " delivered", delivery.user, later);
      });
  return out;
}

Output Keeper::ChatDropped(qint64 Ticket) {
  Output out;
  const std::optional<State::Delivery> taken = state_->TakeDelivery(Ticket);
  if (!taken) return out;
  const State::Delivery& delivery = *taken;
  Store(
      out,
      [id = delivery.mail.Id](UsersStore& store, StoreResult& result) {
        result.ok = store.ReleaseMail(id, &result.error);
      },
      [this, delivery](const StoreResult& result, Output& later) {
        Mail mail = delivery.mail;
        if (!result.ok) {
          Note({}, Notice::Kind::Problem, result.error.toUtf8(), delivery.user, later);
        } else {
          mail.ClaimedUntil = 0;
        }
        Note({}, Notice::Kind::Refused, "mail from " + mail.Sender + " not delivered now (the line could not leave)",
             delivery.user, later);
        KeepMail(std::move(mail));
      });
  return out;
}

void Keeper::Greet(const QByteArray& username, Output& out) {
  if (config_.Greet.isEmpty()) return;
  QByteArray line = config_.Greet;
  line.replace("%user", username);
  line.replace("%channel", state_->channel);
  out.Actions.push_back({Action::Kind::Chat, OneLine(line), {}});
  Note({}, Notice::Kind::Done, "greeted", username, out);
}

void Keeper::Answer(const Asker& asker, const QByteArray& text, Output& out) const {
  switch (asker.via) {
    case Asker::Via::Owner: out.Notices.push_back({Notice::Kind::Answer, Notice::From::Owner, {}, text, {}}); break;
    case Asker::Via::Channel:
      // Said as chat: the bot's one way of sending text makes sure it is never a server command.
      out.Actions.push_back({Action::Kind::Chat, OneLine(text), {}});
      break;
    case Asker::Via::Whisper:
      out.Actions.push_back({Action::Kind::Chat, OneLine("/w " + CommandTarget(asker.Name) + ' ' + text), {}});
      break;
    case Asker::Via::OnSight: break;
  }
}

void Keeper::Note(const Asker& asker, Notice::Kind kind, const QByteArray& what, const QByteArray& whom,
                  Output& out) const {
  Notice notice{kind, Notice::From::User, asker.Name, what, whom};
  if (asker.via == Asker::Via::Owner) notice.from = Notice::From::Owner;
  if (asker.via == Asker::Via::OnSight) notice.from = Notice::From::OnSight;
  out.Notices.push_back(std::move(notice));
}

bool Keeper::Allowed(const Asker& asker, Output& out) {
  if (asker.via == Asker::Via::Owner || asker.via == Asker::Via::OnSight) return true;
  const qint64 now = clock_();
  auto& allowances = state_->allowances;
  // Users who gave no command for a while have their whole allowance again.
  constexpr qsizetype kRemembered = 1024;
  if (allowances.size() > kRemembered) {
    const qint64 full = kCommandBurst * kCommandRefillMs;
    allowances.removeIf([&](const auto& item) { return now - item.value().at >= full || now < item.value().at; });
  }
  const QByteArray key = FoldName(AccountOf(asker.Name));
  auto it = allowances.find(key);
  if (it == allowances.end()) it = allowances.insert(key, {double(kCommandBurst), now, false});
  State::Allowance& allowance = *it;
  if (now > allowance.at) {
    allowance.commands =
        std::min<double>(kCommandBurst, allowance.commands + double(now - allowance.at) / kCommandRefillMs);
  }
  allowance.at = now;
  if (allowance.commands >= 1) {
    allowance.commands -= 1;
    allowance.told = false;
    return true;
  }
  if (!allowance.told) {
    allowance.told = true;
    Answer(asker, kSlowDown, out);
    Note(asker, Notice::Kind::Refused, "too many commands; ignored for a few seconds", {}, out);
  }
  return false;
}

bool Keeper::Saved(bool ok, const QString& error, const Asker& asker, Output& out) const {
  if (ok) return true;
  Note(asker, Notice::Kind::Problem, error.toUtf8(), {}, out);
  // The file's path and the database's words stay in the host's view.
  if (asker.via != Asker::Via::Owner) Answer(asker, "Not saved: the users database failed.", out);
  return false;
}

}  // namespace keeper
