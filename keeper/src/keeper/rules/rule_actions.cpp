// SPDX-License-Identifier: GPL-3.0-or-later
// What the keeper's rules do to the users in its channel and to what they say.
#include "keeper/keeper.h"

#include "keeper/keeper_state.h"
#include "keeper/name_rules.h"
#include "keeper/rules/rule_book.h"
#include "keeper/users_store.h"

#include <optional>
#include <utility>

namespace keeper {

namespace {

constexpr qint64 kHourMs = 60 * 60 * 1000;
// Accounts whose flood records are kept at most; the stale go first.
constexpr qsizetype kFloodRecords = 4096;

QByteArray Number(qint64 n) { return QByteArray::number(n); }

// The reason a removal by the rule gives.
QByteArray RuleReason(const Rule& rule) {
  if (!rule.Reason.isEmpty()) return rule.Reason;
  switch (rule.What) {
    case Rule::Kind::Phrase: return "Watch your language";
    case Rule::Kind::Product: return rule.Text.toUpper() + " is not welcome here";
    case Rule::Kind::Level: return "Level below " + Number(rule.Limit);
    case Rule::Kind::Ping: return rule.Limit > 0 ? "Ping above " + Number(rule.Limit) + " ms" : QByteArray("No UDP");
    case Rule::Kind::Idle: return "Idle for " + Number(rule.Limit) + " minutes";
    case Rule::Kind::Flood: return rule.Text.toLower() == "join" ? "Joining and leaving too fast" : "Flooding";
    case Rule::Kind::Protection: return "Protection";
  }
  return {};
}

// The server's lines telling the channel of a removal. The open-source server
// (src/bnetd/command.cpp) says "NAME has been kicked by KICKER." and "NAME has
// been banned by BANNER.", with " (REASON)" before the stop when one was
// given; the official servers said "NAME was kicked out of the channel by
// KICKER." and "NAME was banned by BANNER." the same way.
struct RemovalLine {
  QByteArray victim;
  QByteArray remover;
  bool ban = false;
};

std::optional<RemovalLine> ReadRemovalLine(const QByteArray& message) {
  static const struct {
    const char* words;
    bool ban;
  } kForms[] = {{" has been kicked by ", false},
                {" was kicked out of the channel by ", false},
                {" has been banned by ", true},
                {" was banned by ", true}};
  for (const auto& form : kForms) {
    const qsizetype at = message.indexOf(form.words);
    if (at <= 0) continue;
    const QByteArray victim = message.left(at);
    QByteArray rest = message.mid(at + qsizetype(qstrlen(form.words)));
    const qsizetype end = rest.indexOf(' ') >= 0 ? rest.indexOf(' ') : rest.size();
    QByteArray remover = rest.left(end);
    if (end == rest.size() && remover.endsWith('.')) remover.chop(1);
    if (!ValidName(victim) || !ValidName(remover)) continue;
    return RemovalLine{victim, remover, form.ban};
  }
  return std::nullopt;
}

}  // namespace

bool Keeper::RuleMayRemove(const QByteArray& username) const {
  if (IsSelf(username)) return false;
  const Standing standing = StandingOf(AccountOf(username));
  return !standing.Safelist && !standing.Ranked();
}

void Keeper::RuleRemove(const QByteArray& username, const Rule& rule, bool ban, Output& out) {
  Remove(username, RuleReason(rule), {}, ban, out, RuleName(rule));
}

bool Keeper::RulesOnSight(const QByteArray& username, Output& out) {
  const QByteArray account = FoldName(AccountOf(username));
  if (!state_->protectAgainst.isEmpty()) {
    const auto it = state_->protectAgainst.constFind(account);
    if (it != state_->protectAgainst.constEnd() && rules_->Protection()) {
      const Standing standing = StandingOf(account);
      if (!standing.Safelist && !IsSelf(username)) {
        Remove(username, *it, {}, false, out, RuleName(*rules_->Protection()));
        state_->protectAgainst.remove(account);
        return true;
      }
    }
  }
  if (rules_->Rules().empty()) return false;
  const auto facts = state_->facts.constFind(FoldName(username));
  if (facts == state_->facts.constEnd()) return false;
  const Rule* rule = rules_->KeepsOut(*facts);
  if (!rule || !RuleMayRemove(username)) return false;
  RuleRemove(username, *rule, rule->What == Rule::Kind::Product, out);
  return true;
}

bool Keeper::RulesOnLine(const QByteArray& username, const QByteArray& line, Output& out) {
  const QByteArray folded = FoldName(username);
  if (!operator_ || state_->removing.contains(folded)) return false;
  const Rule* phrase = rules_->PhraseIn(line);
  const Rule* flood = rules_->FloodTalk();
  if (!phrase && !flood) return false;
  if (!RuleMayRemove(username)) return false;
  if (phrase) {
    RuleRemove(username, *phrase, false, out);
    return true;
  }
  return Flooded(username, 0, *flood, out);
}

bool Keeper::CountMove(const QByteArray& username, bool joined, Output& out) {
  const Rule* flood = rules_->FloodJoin();
  if (!flood) return false;
  // A leave is counted toward the next join; only a join can be acted on.
  if (!joined) {
    State::FloodRecord& record = state_->floods[FoldName(AccountOf(username))];
    record.times[1].push_back(clock_());
    record.lastAt = clock_();
    return false;
  }
  if (!operator_ || !Speaking() || !RuleMayRemove(username)) return false;
  return Flooded(username, 1, *flood, out);
}

bool Keeper::Flooded(const QByteArray& username, int kind, const Rule& rule, Output& out) {
  const qint64 now = clock_();
  auto& floods = state_->floods;
  if (floods.size() > kFloodRecords) {
    floods.removeIf([&](const auto& item) { return now - item.value().lastAt > kHourMs; });
  }
  State::FloodRecord& record = floods[FoldName(AccountOf(username))];
  record.lastAt = now;
  std::deque<qint64>& times = record.times[kind];
  times.push_back(now);
  const qint64 window = rule.Window * 1000;
  while (!times.empty() && now - times.front() >= window) times.pop_front();
  if (qint64(times.size()) <= rule.Limit) return false;
  times.clear();
  const QByteArray reason = RuleReason(rule);
  const bool kickedLately = record.kickedAt[kind] > 0 && now - record.kickedAt[kind] < kHourMs;
  const bool warnedLately = record.warnedAt[kind] > 0 && now - record.warnedAt[kind] < kHourMs;
  if (kickedLately) {
    RuleRemove(username, rule, true, out);
    return true;
  }
  if (warnedLately) {
    record.kickedAt[kind] = now;
    RuleRemove(username, rule, false, out);
    return true;
  }
  record.warnedAt[kind] = now;
  const QByteArray what = kind == 0 ? QByteArray("talking") : QByteArray("joining and leaving");
  out.Actions.push_back({Action::Kind::Chat,
                         "/w " + CommandTarget(username) + " You are " + what + " too fast: slow down or be kicked.",
                         {}});
  Note({}, Notice::Kind::Done, "warned (" + reason + ")", ShownName(username), out);
  return false;
}

void Keeper::RemoveIdle(Output& out) {
  const Rule* idle = rules_->Idle();
  if (!idle || !operator_ || !Speaking()) return;
  const qint64 now = clock_();
  const qint64 limit = idle->Limit * 60 * 1000;
  for (const QByteArray& user : state_->present.Names()) {
    const QByteArray folded = FoldName(user);
    const auto at = state_->activeAt.constFind(folded);
    if (at == state_->activeAt.constEnd() || now - *at < limit) continue;
    if (state_->removing.contains(folded) || !RuleMayRemove(user)) continue;
    RuleRemove(user, *idle, false, out);
  }
}

void Keeper::RemovalSeen(const QByteArray& message, Output& out) {
  const std::optional<RemovalLine> line = ReadRemovalLine(message.trimmed());
  if (!line) return;
  if (IsSelf(line->victim)) {
    // Kicked or banned, the server puts the bot elsewhere: it goes back (a ban may refuse it).
    state_->rejoin = state_->channel;
  }
  const Rule* protection = rules_->Protection();
  if (!protection || IsSelf(line->remover)) return;
  const QByteArray remover = AccountOf(line->remover);
  const Standing victim = StandingOf(AccountOf(line->victim));
  const bool self = IsSelf(line->victim);
  if (!self && !victim.Safelist && !victim.Ranked()) return;
  // Whoever ranks above the victim may remove them (the bot ranks as its own
  // entry says); a safelisted remover is never removed.
  const Standing by = StandingOf(remover);
  if (by.Safelist || by.Rank > victim.Rank || by.Rank >= protection->AuthorRank) return;
  const QByteArray reason = RuleReason(*protection);
  Note({}, Notice::Kind::Done, (line->ban ? "banned " : "kicked ") + ShownName(line->victim) + "; removing who did it",
       ShownName(line->remover), out);
  std::vector<QByteArray> here = HereAs(remover);
  if (self || !operator_ || !Speaking() || here.empty()) {
    // Removed once the bot can: back in the channel with the status.
    state_->protectAgainst.insert(FoldName(remover), reason);
    return;
  }
  for (const QByteArray& user : here) Remove(user, reason, {}, false, out, RuleName(*protection));
}

void Keeper::Record(const QByteArray& action, const QByteArray& by, const QByteArray& whom, const QByteArray& reason,
                    Output& out) {
  auto row = std::make_shared<HistoryRow>();
  row->At = clock_();
  row->Action = action;
  row->Actor = by;
  row->Target = whom;
  row->Channel = state_->channel;
  row->Reason = reason;
  row->Bot = state_->selfName;
  Store(
      out, [row](UsersStore& store, StoreResult& result) { result.ok = store.AddHistory(row.get(), &result.error); },
      [this](const StoreResult& result, Output& later) {
        // A store that keeps no history says so once, not at every removal.
        if (!result.ok && !state_->historyFailing) {
          Note({}, Notice::Kind::Problem, "history not recorded: " + result.error.toUtf8(), {}, later);
        }
        state_->historyFailing = !result.ok;
      });
}

}  // namespace keeper
