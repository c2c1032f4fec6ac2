#include "keeper/keeper.h"

#include "keeper/keeper_state.h"
#include "keeper/name_rules.h"
#include "keeper/users_store.h"

#include <algorithm>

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

Keeper::Keeper(UsersStore& store, KeeperConfig config, Clock clock)
    : store_(store), config_(std::move(config)), clock_(std::move(clock)), state_(std::make_unique<State>()) {}
Keeper::~Keeper() = default;

bool Keeper::Load(QString* error) {
  UsersSnapshot snapshot;
  if (!store_.Load(&snapshot, error)) return false;
  list_.Assign(std::move(snapshot.Entries));
  state_->bans.clear();
  for (Ban& ban : snapshot.Bans) {
    const QByteArray key = State::BanKey(ban.Channel, ban.Name);
    state_->bans.insert(key, std::move(ban));
  }
  state_->mail.clear();
  for (Mail& mail : snapshot.Mails) state_->mail[FoldName(mail.Recipient)].push_back(std::move(mail));
  loaded_ = true;
  return true;
}

Output Keeper::Refresh() {
  Output out;
  if (!loaded_ || !store_.ChangedElsewhere()) return out;
  QString error;
  const bool loaded = Load(&error);
  // The host asks again and again; a failure that lasts is told once.
  if (!loaded && !state_->refreshFailing) Note({}, Notice::Kind::Problem, error.toUtf8(), {}, out);
  state_->refreshFailing = !loaded;
  return out;
}

bool Keeper::IsSelf(const QByteArray& username) const {
  return !state_->selfAccount.isEmpty() && SameName(AccountOf(username), state_->selfAccount);
}

Output Keeper::LoggedOnAs(const QByteArray& Username) {
  state_->selfAccount = AccountOf(Username);
  return {};
}

Output Keeper::JoinedChannel(const QByteArray& ChannelName) {
  Output out;
  state_->channel = ChannelName;
  state_->present.Clear();
  state_->pendingBans.clear();
  state_->removing.clear();
  state_->banRefused = false;
  if (loaded_ && operator_) {
    Note({}, Notice::Kind::Done, "no longer a channel operator (left the channel)", {}, out);
  }
  operator_ = false;
  return out;
}

Output Keeper::Disconnected() {
  Output out = JoinedChannel({});
  state_->selfAccount.clear();
  return out;
}

Output Keeper::UserInChannel(const QByteArray& Username, qint32 flags) {
  Output out;
  if (!loaded_) return out;
  if (IsSelf(Username)) {
    SetOperator((flags & kOperatorFlag) != 0, out);
    return out;
  }
  UserSeen(Username, false, out);
  return out;
}

Output Keeper::UserJoins(const QByteArray& Username, qint32 flags) {
  Output out;
  if (!loaded_) return out;
  if (IsSelf(Username)) {
    SetOperator((flags & kOperatorFlag) != 0, out);
    return out;
  }
  UserSeen(Username, true, out);
  return out;
}

void Keeper::UserSeen(const QByteArray& username, bool joined, Output& out) {
  state_->present.Add(username);
  if (operator_ && OnSight(username, out)) return;
  DeliverMail(username, out);
  if (joined) Greet(username, out);
}

Output Keeper::UserLeaves(const QByteArray& Username) {
  Output out;
  state_->present.Remove(Username);
  state_->ForgetUser(Username);
  return out;
}

Output Keeper::FlagsUpdate(const QByteArray& Username, qint32 flags) {
  Output out;
  if (loaded_ && IsSelf(Username)) SetOperator((flags & kOperatorFlag) != 0, out);
  return out;
}

void Keeper::SetOperator(bool holds, Output& out) {
  if (holds == operator_) return;
  operator_ = holds;
  state_->banRefused = false;
  state_->removing.clear();
  if (!holds) {
    state_->pendingBans.clear();
    Note({}, Notice::Kind::Done, "no longer a channel operator in " + state_->channel, {}, out);
    return;
  }
  Note({}, Notice::Kind::Done, "channel operator in " + state_->channel, {}, out);
  // The users who were there before the status came.
  const std::vector<QByteArray> users = state_->present.Names();
  for (const QByteArray& user : users) OnSight(user, out);
}

bool Keeper::OnSight(const QByteArray& username, Output& out) {
  if (IsSelf(username)) return false;
  const QByteArray account = AccountOf(username);
  const Standing standing = list_.StandingOf(account);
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
  return false;
}

void Keeper::Remove(const QByteArray& username, const QByteArray& reason, const Asker& asker, bool ban, Output& out) {
  if (state_->removing.contains(FoldName(username))) return;  // already on its way out
  // No server names a user so; in a /kick or /ban line it would name someone else.
  if (!ValidName(CommandTarget(username))) {
    Note(asker, Notice::Kind::Refused, "not removed: no command can name this user", username, out);
    return;
  }
  state_->removing.insert(FoldName(username));
  const bool kick = !ban || state_->banRefused;
  out.Actions.push_back({Action::Kind::Removal, RemovalLine(kick, username, reason), username});
  if (!kick) state_->pendingBans.push_back({username, reason, asker});
  QByteArray what = kick ? "kicked" : "banned";
  if (!reason.isEmpty()) what += " (" + reason + ")";
  Note(asker, Notice::Kind::Done, what, username, out);
}

Output Keeper::ServerError(const QByteArray& Message) {
  Output out;
  if (!loaded_ || Message.trimmed() != kBanRefused || state_->pendingBans.empty()) return out;
  // Bans go out in the order they were asked for, and the server answers each
  // in turn: the refusal is for the oldest ban still waiting. From now on this
  // channel gets kicks at once.
  state_->banRefused = true;
  const State::PendingBan refused = state_->pendingBans.front();
  state_->pendingBans.pop_front();
  if (!state_->present.Contains(refused.user)) return out;
  out.Actions.push_back({Action::Kind::Removal, RemovalLine(true, refused.user, refused.reason), refused.user});
  QByteArray what = "ban refused by the server; kicked instead";
  if (!refused.reason.isEmpty()) what += " (" + refused.reason + ")";
  Note(refused.asker, Notice::Kind::Done, what, refused.user, out);
  return out;
}

Output Keeper::ServerInfo(const QByteArray&) { return {}; }

Output Keeper::UserTalk(const QByteArray& Username, const QByteArray& Message) {
  Output out;
  if (!loaded_ || IsSelf(Username)) return out;
  Command({Asker::Via::Channel, Username, 0}, Message, out);
  return out;
}

Output Keeper::WhisperFromUser(const QByteArray& Username, const QByteArray& Message) {
  Output out;
  if (!loaded_ || IsSelf(Username)) return out;
  DeliverMail(Username, out);
  Command({Asker::Via::Whisper, Username, 0}, Message, out);
  return out;
}

// Emotes carry no commands.
Output Keeper::UserEmote(const QByteArray&, const QByteArray&) { return {}; }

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
  std::vector<Mail> kept;
  const qint64 now = clock_();
  for (Mail& mail : waiting) {
    // Claimed first, so that of several bots that see the user at once, one
    // delivers it; it leaves the store only once its whisper has left the bot.
    bool claimed = false;
    QString error;
    if (mail.ClaimedUntil > now) {
      kept.push_back(std::move(mail));  // another bot is delivering it
      continue;
    }
    if (!store_.ClaimMail(mail.Id, now + kMailClaimMs, now, &claimed, &error)) {
      Note({}, Notice::Kind::Problem, error.toUtf8(), username, out);
      kept.push_back(std::move(mail));
      continue;
    }
    if (!claimed) {
      kept.push_back(std::move(mail));
      continue;
    }
    mail.ClaimedUntil = now + kMailClaimMs;
    const qint64 ticket = state_->nextTicket++;
    out.Actions.push_back({Action::Kind::Chat,
                           OneLine("/w " + CommandTarget(username) + " Mail from " + mail.Sender + ": " + mail.Text),
                           {},
                           ticket});
    state_->delivering.insert(ticket, {std::move(mail), username});
  }
  if (!kept.empty()) state_->mail.insert(FoldName(AccountOf(username)), std::move(kept));
}

Output Keeper::ChatLeft(qint64 Ticket) {
  Output out;
  const auto it = state_->delivering.find(Ticket);
  if (it == state_->delivering.end()) return out;
  const State::Delivery delivery = std::move(*it);
  state_->delivering.erase(it);
  bool taken = false;
  QString error;
  if (!store_.TakeMail(delivery.mail.Id, &taken, &error)) {
    // Its claim runs out and it is delivered again: twice is better than never.
    Note({}, Notice::Kind::Problem, error.toUtf8(), delivery.user, out);
    return out;
  }
  Note({}, Notice::Kind::Done, "mail from " + delivery.mail.Sender + " delivered", delivery.user, out);
  return out;
}

Output Keeper::ChatDropped(qint64 Ticket) {
  Output out;
  const auto it = state_->delivering.find(Ticket);
  if (it == state_->delivering.end()) return out;
  State::Delivery delivery = std::move(*it);
  state_->delivering.erase(it);
  QString error;
  if (!store_.ReleaseMail(delivery.mail.Id, &error)) {
    Note({}, Notice::Kind::Problem, error.toUtf8(), delivery.user, out);
  } else {
    delivery.mail.ClaimedUntil = 0;
  }
  Note({}, Notice::Kind::Refused, "mail from " + delivery.mail.Sender + " not delivered now (the line could not leave)",
       delivery.user, out);
  state_->mail[FoldName(delivery.mail.Recipient)].push_back(std::move(delivery.mail));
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
