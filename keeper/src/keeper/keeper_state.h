// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/entry.h"
#include "keeper/keeper.h"
#include "keeper/name_rules.h"
#include "keeper/rules/rule_book.h"
#include "keeper/rules/user_facts.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace keeper {

// The users in the bot's channel, in the order they came.
class ChannelUsers {
public:
  void Add(const QByteArray& name) {
    const QByteArray folded = FoldName(name);
    if (folded_.contains(folded)) return;
    folded_.insert(folded);
    names_.push_back(name);
  }
  void Remove(const QByteArray& name) {
    if (!folded_.remove(FoldName(name))) return;
    std::erase_if(names_, [&](const QByteArray& n) { return SameName(n, name); });
  }
  bool Contains(const QByteArray& name) const { return folded_.contains(FoldName(name)); }
  void Clear() {
    names_.clear();
    folded_.clear();
  }
  const std::vector<QByteArray>& Names() const { return names_; }

private:
  std::vector<QByteArray> names_;
  QSet<QByteArray> folded_;
};

// What a store job tells the then() that follows it.
struct Keeper::StoreResult {
  bool ok = false;
  bool flag = false;  // removed, claimed, taken: as the store's call says
  QString error;
  QByteArray holder;  // who holds a voice claimed
};

// The store as read by a load or refresh, the list's index built beside it.
struct Keeper::Snapshot {
  bool read = false;  // false: a refresh found nothing changed
  bool ok = false;
  QString error;
  UsersSnapshot data;
  std::unique_ptr<AccessList> list;
  std::unique_ptr<RuleBook> rules;
};

// What a keeper knows beyond the access list: the bot, its channel, the bans
// and mail as loaded, and the removals on their way.
struct Keeper::State {
  // A /ban or /unban sent, its outcome told once the server answers it, or
  // once it has said nothing against it for Keeper::kServerAnswerMs.
  struct PendingBan {
    QByteArray user;
    QByteArray reason;
    Asker asker;  // who asked for it, for the notice of its outcome
    bool unban = false;
    qint64 sentAt = 0;
  };

  static QByteArray BanKey(const QByteArray& channel, const QByteArray& account) {
    return FoldName(channel) + '\n' + FoldName(account);
  }

  void ForgetUser(const QByteArray& user) {
    removing.remove(FoldName(user));
    facts.remove(FoldName(user));
    activeAt.remove(FoldName(user));
    std::erase_if(pendingBans, [&](const PendingBan& p) { return !p.unban && SameName(p.user, user); });
  }

  QByteArray selfAccount;
  QByteArray selfName;  // the bot's unique name on its server
  QByteArray channel;
  qint64 channelSerial = 0;  // counts the channels joined (and the disconnects)
  ChannelUsers present;
  bool operatorBeforeLoad = false;            // the bot's status, seen before the list was read
  QHash<QByteArray, Ban> bans;                // by BanKey
  QHash<QByteArray, std::vector<Mail>> mail;  // by folded account
  std::deque<PendingBan> pendingBans;         // bans and unbans sent, not yet answered, oldest first
  QSet<QByteArray> removing;                  // folded names a removal was sent for
  bool banRefused = false;                    // this channel refuses our bans: kick at once
  QByteArray lastGreet;                       // the text "greet on" brings back
  bool refreshFailing = false;                // the last reload failed, and said so

  // The voice of the channel: the key claimed (empty: none), whether a claim
  // is on its way (and another is wanted after it), what the last said.
  QByteArray voiceKey;
  bool claiming = false;
  bool claimAgain = false;
  QByteArray voiceHolder;  // the holder as the last claim found it
  qint64 voiceUntil = 0;   // this bot holds the voice until then (0: it does not)
  bool voiceFailing = false;
  qint64 voiceCheckedAt = 0;  // when the last claim that came back was made
  // What a holder without operator status does for the channel once the store
  // says it still holds the voice (asking: the question is on its way).
  std::vector<std::function<void(Output&)>> voiceDoubts;
  bool voiceAsking = false;

  // Mail whose whisper is on its way, by the ticket of its line.
  struct Delivery {
    Mail mail;
    QByteArray user;  // as the channel showed the recipient
  };
  QHash<qint64, Delivery> delivering;
  // The delivery with this ticket, taken out of delivering; none when unknown.
  std::optional<Delivery> TakeDelivery(qint64 ticket) {
    const auto it = delivering.find(ticket);
    if (it == delivering.end()) return std::nullopt;
    Delivery delivery = std::move(*it);
    delivering.erase(it);
    return delivery;
  }
  qint64 nextTicket = 1;

  // How many commands each user may still give now, by folded account.
  struct Allowance {
    double commands = 0;
    qint64 at = 0;      // when it was last counted
    bool told = false;  // told to slow down since the last command taken
  };
  QHash<QByteArray, Allowance> allowances;

  // Entries with writes under way, by folded name: what the last of them
  // leaves (none: removed), so that a change given meanwhile builds on it.
  struct Intent {
    std::optional<Entry> entry;
    int writes = 0;
  };
  QHash<QByteArray, Intent> intended;

  // For the rules: what the server told of each user here, by folded name,
  // and when they last spoke (or came, or were first seen).
  QHash<QByteArray, UserFacts> facts;
  QHash<QByteArray, qint64> activeAt;
  // Lines and joins of each account within the flood rules' windows, and what
  // was done about it; kept past a leave, by folded account.
  struct FloodRecord {
    std::deque<qint64> times[2];  // 0: lines, 1: joins and leaves
    qint64 warnedAt[2] = {0, 0};
    qint64 kickedAt[2] = {0, 0};
    qint64 lastAt = 0;
  };
  QHash<QByteArray, FloodRecord> floods;
  // Who removed the bot, or a protected user while the bot could not act:
  // removed on sight (folded account -> the reason).
  QHash<QByteArray, QByteArray> protectAgainst;
  QByteArray rejoin;            // the channel the bot was removed from and goes back to
  bool historyFailing = false;  // the store keeps no history, and the owner was told
};

}  // namespace keeper
