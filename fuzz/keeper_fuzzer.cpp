// SPDX-License-Identifier: GPL-3.0-or-later
// Drives one keeper with whatever the input says: the bot's chat events (joins
// with any product, statstring and ping, talk, whispers, flags, channel
// changes, leaves, the server's lines, errors), the owner's lines (rule
// commands among them), the clock moving with the host's heartbeat, and a
// users database that another writer fills with any entries (ranks in and out
// of range, safelist and shitlist patterns, reasons), rules, bans and mail,
// and that fails on request. Commands offered by someone else (scripts) come
// and go. The bot's clan comes and changes (its roster, the bot's clan rank,
// the answers to its requests), and clan ranks may stand for keeper ranks.
// After each event the Output is checked: no line to send holds NUL, CR or LF;
// a removal fits the server's line and never names a safelisted user; a user's
// command never acts on a rank as high as the user's own, keeper rank or clan
// rank; no clan request asks what the bot's own clan rank cannot do; and on
// sight only the list, a ban or a rule removes, a rule never a ranked user.

#include "flow/chat_text.h"
#include "keeper/keeper.h"
#include "keeper/name_rules.h"
#include "keeper/rules/rule_book.h"
#include "keeper/users_store.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

using namespace keeper;

namespace {

enum Op : quint8 {
  LoggedOnAs,
  JoinedChannel,
  UserInChannel,
  UserJoins,
  UserLeaves,
  UserTalk,
  WhisperFromUser,
  UserEmote,
  FlagsUpdate,
  ServerInfo,
  ServerError,
  ServerRefusesBan,
  Disconnected,
  OwnerLine,
  ClockMoves,
  Refresh,
  // Another writer (the users dialog, another bot) changes the database.
  StorePutEntry,
  StoreRemoveEntry,
  StorePutBan,
  StoreAddMail,
  StoreFailing,  // every later call fails, or works again
  OfferCommand,
  WithdrawCommands,
  SetConfig,
  ClanInfo,
  ClanRoster,
  ClanMember,
  ClanMemberRemoved,
  ClanRankChanged,
  ClanAnswer,
  ClanMotd,
  SetClanRanks,
  Heartbeat,
  UserSeenWithFacts,  // a join or a user already there, with product, statstring and ping
  StorePutRule,
  OpCount
};

// The longest removal line the chat server takes, for names a command accepts.
constexpr qsizetype kServerLine = 200;
constexpr qsizetype kLongestName = 64;

// The input, read field by field; past its end every field is empty or zero.
class Reader {
public:
  explicit Reader(const QByteArray& data) : data_(data) {}
  bool AtEnd() const { return at_ >= data_.size(); }
  quint8 Byte() { return at_ < data_.size() ? static_cast<quint8>(data_[at_++]) : 0; }
  // A length byte, then that many bytes.
  QByteArray Text() {
    const qsizetype n = Byte();
    const QByteArray text = data_.mid(std::min(at_, data_.size()), n);
    at_ += text.size();
    return text;
  }
  // A user name as the component gives it: it never holds a NUL, which ends
  // every string of a chat event.
  QByteArray Name() {
    QByteArray name = Text();
    name.replace('\0', '_');
    return name;
  }
  quint32 Number() {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) value |= quint32(Byte()) << (8 * i);
    return value;
  }

private:
  const QByteArray& data_;
  qsizetype at_ = 0;
};

// The database in memory: what the keeper reads at Load and writes through.
class MemoryStore final : public UsersStore {
public:
  bool failing = false;
  bool changed = false;  // by the other writer since the keeper last read
  UsersSnapshot data;

  bool Load(UsersSnapshot* snapshot, QString* error) override {
    if (Fails(error)) return false;
    *snapshot = data;
    changed = false;
    return true;
  }
  bool PutEntry(const Entry& entry, QString* error) override {
    if (Fails(error)) return false;
    const auto it = FindEntry(entry.Name);
    if (it != data.Entries.end()) {
      *it = entry;
    } else {
      data.Entries.push_back(entry);
    }
    return true;
  }
  bool RemoveEntry(const QByteArray& name, const QByteArray&, bool* removed, QString* error) override {
    if (Fails(error)) return false;
    const auto it = FindEntry(name);
    *removed = it != data.Entries.end();
    if (*removed) data.Entries.erase(it);
    return true;
  }
  bool PutBan(const Ban& ban, QString* error) override {
    if (Fails(error)) return false;
    std::erase_if(data.Bans,
                  [&](const Ban& b) { return SameName(b.Channel, ban.Channel) && SameName(b.Name, ban.Name); });
    data.Bans.push_back(ban);
    return true;
  }
  bool RemoveBan(const QByteArray& channel, const QByteArray& name, const QByteArray&, bool* removed,
                 QString* error) override {
    if (Fails(error)) return false;
    *removed = std::erase_if(data.Bans,
                             [&](const Ban& b) { return SameName(b.Channel, channel) && SameName(b.Name, name); }) > 0;
    return true;
  }
  bool AddMail(Mail* mail, QString* error) override {
    if (Fails(error)) return false;
    mail->Id = ++lastId_;
    data.Mails.push_back(*mail);
    return true;
  }
  bool ClaimMail(qint64 id, qint64 until, qint64 now, bool* claimed, QString* error) override {
    if (Fails(error)) return false;
    *claimed = false;
    for (Mail& m : data.Mails) {
      if (m.Id != id || m.ClaimedUntil > now) continue;
      m.ClaimedUntil = until;
      *claimed = true;
    }
    return true;
  }
  bool ReleaseMail(qint64 id, QString* error) override {
    if (Fails(error)) return false;
    for (Mail& m : data.Mails) {
      if (m.Id == id) m.ClaimedUntil = 0;
    }
    return true;
  }
  bool TakeMail(qint64 id, bool* taken, QString* error) override {
    if (Fails(error)) return false;
    *taken = std::erase_if(data.Mails, [&](const Mail& m) { return m.Id == id; }) > 0;
    return true;
  }
  bool PutRule(Rule* rule, QString* error) override {
    if (Fails(error)) return false;
    if (rule->Id == 0 ||
        std::none_of(data.Rules.begin(), data.Rules.end(), [&](const Rule& r) { return r.Id == rule->Id; }))
      rule->Id = ++lastId_;
    std::erase_if(data.Rules, [&](const Rule& r) { return r.Id == rule->Id; });
    data.Rules.push_back(*rule);
    return true;
  }
  bool RemoveRule(qint64 id, const QByteArray&, bool* removed, QString* error) override {
    if (Fails(error)) return false;
    *removed = std::erase_if(data.Rules, [&](const Rule& r) { return r.Id == id; }) > 0;
    return true;
  }
  bool AddHistory(HistoryRow* row, QString* error) override {
    if (Fails(error)) return false;
    row->Id = ++lastId_;
    history.push_back(*row);
    if (history.size() > 64) history.erase(history.begin());
    return true;
  }
  bool ReadHistory(const QByteArray& name, int limit, std::vector<HistoryRow>* rows, QString* error) override {
    rows->clear();
    if (Fails(error)) return false;
    for (auto row = history.rbegin(); row != history.rend() && int(rows->size()) < limit; ++row) {
      if (name.isEmpty() || SameName(row->Target, name) || SameName(row->Actor, name)) rows->push_back(*row);
    }
    return true;
  }
  bool ChangedElsewhere() override { return changed; }
  // The only bot: its claims always hold.
  bool ClaimVoice(const QByteArray&, const QByteArray& bot, bool, qint64, qint64, QByteArray* holder,
                  QString* error) override {
    if (Fails(error)) return false;
    *holder = bot;
    return true;
  }
  bool ReleaseVoice(const QByteArray&, const QByteArray&, QString* error) override { return !Fails(error); }

  // The other writer's changes.
  void Elsewhere(const Entry& entry) {
    const auto it = FindEntry(entry.Name);
    if (it != data.Entries.end()) {
      *it = entry;
    } else {
      data.Entries.push_back(entry);
    }
    changed = true;
  }
  void ElsewhereRemove(const QByteArray& name) {
    const auto it = FindEntry(name);
    if (it != data.Entries.end()) data.Entries.erase(it);
    changed = true;
  }
  void ElsewhereBan(const Ban& ban) {
    data.Bans.push_back(ban);
    changed = true;
  }
  void ElsewhereRule(Rule rule) {
    rule.Id = ++lastId_;
    data.Rules.push_back(std::move(rule));
    changed = true;
  }
  std::vector<HistoryRow> history;
  void ElsewhereMail(Mail mail) {
    mail.Id = ++lastId_;
    data.Mails.push_back(std::move(mail));
    changed = true;
  }

private:
  bool Fails(QString* error) const {
    if (failing && error) *error = QStringLiteral("database is locked");
    return failing;
  }
  std::vector<Entry>::iterator FindEntry(const QByteArray& name) {
    return std::find_if(data.Entries.begin(), data.Entries.end(),
                        [&](const Entry& e) { return SameName(e.Name, name); });
  }
  qint64 lastId_ = 0;
};

// Commands a script would offer, each with a fixed answer.
class OfferedCommands final : public ExtraCommands {
public:
  std::vector<ExtraCommand> commands;
  QHash<QByteArray, QByteArray> answers;

  std::optional<ExtraCommand> FindCommand(const QByteArray& name) const override {
    for (const ExtraCommand& c : commands) {
      if (c.Name == name) return c;
    }
    return std::nullopt;
  }
  std::vector<ExtraCommand> Commands() const override { return commands; }
  void RunCommand(const QByteArray& name, const QByteArray&, int, bool, const QByteArray&, Answer answer) override {
    answer(answers.value(name));
  }
};

[[noreturn]] void Fail(const char* what, const QByteArray& detail) {
  std::fprintf(stderr, "keeper invariant broken: %s: %s\n", what, detail.toHex(' ').constData());
  std::abort();
}

// A chat line may be read as a command only as a whisper or an emote, in
// every piece the bot's chat path cuts it into.
bool WhisperOrEmote(const QByteArray& piece) {
  for (const char* form : {"/w ", "/whisper ", "/m ", "/msg ", "/me ", "/emote "}) {
    if (piece.startsWith(form)) return true;
  }
  return false;
}

void CheckLines(const Output& out) {
  for (const Action& action : out.Actions) {
    if (action.Line.contains('\0') || action.Line.contains('\r') || action.Line.contains('\n'))
      Fail("a line to send holds NUL, CR or LF", action.Line);
    if (action.kind == Action::Kind::Command && !action.Line.startsWith("/unban ") && !action.Line.startsWith("/join "))
      Fail("the keeper made a command other than an unban or a rejoin", action.Line);
    if (action.kind == Action::Kind::Chat) {
      for (const QByteArray& piece : quorvane::splitChatText(action.Line)) {
        if (quorvane::mayReadAsCommand(piece) && !WhisperOrEmote(piece)) Fail("chat read as a command", piece);
      }
    }
    if (action.kind != Action::Kind::Removal) continue;
    if (action.User.isEmpty()) Fail("a removal names nobody", action.Line);
    if (CommandTarget(action.User).size() <= kLongestName && action.Line.size() > kServerLine)
      Fail("a removal line is longer than the server takes", action.Line);
  }
}

// What a user's command may touch: entries whose rank is below the user's,
// before and after, and removals of users ranked below the user.
void CheckRanks(const std::vector<Entry>& before, const AccessList& list, const std::vector<Standing>& targets,
                const Output& out, int rank) {
  for (const Entry& old : before) {
    const Entry* now = list.Find(old.Name);
    if ((!now || !(*now == old)) && old.Rank >= rank) Fail("a command changed an entry of rank not below", old.Name);
  }
  for (const Entry& now : list.Entries()) {
    const bool same = std::any_of(before.begin(), before.end(), [&](const Entry& e) { return e == now; });
    if (!same && now.Rank >= rank) Fail("a command gave a rank not below", now.Name);
  }
  for (size_t i = 0; i < out.Actions.size(); ++i) {
    if (out.Actions[i].kind == Action::Kind::Removal && targets[i].Rank >= rank)
      Fail("a command removed a user of rank not below", out.Actions[i].User);
  }
}

bool Applies(const Entry& entry, const QByteArray& account) {
  return IsPattern(entry.Name) ? MatchesPattern(entry.Name, account) : SameName(entry.Name, account);
}

// Whether anything may remove this account on sight: a shitlist entry or a
// ban made by someone ranked above the account's highest rank, or the lockdown
// for an account with no rank. Worked out the plain way, entry by entry.
bool MayRemoveOnSight(const std::vector<Entry>& entries, const std::vector<Ban>& bans, bool lockdown,
                      const QByteArray& account) {
  // The own entry's rank, or 0 without one, raised by every pattern that matches.
  int rank = 0;
  for (const Entry& entry : entries) {
    if (!IsPattern(entry.Name) && SameName(entry.Name, account)) rank = entry.Rank;
  }
  for (const Entry& entry : entries) {
    if (IsPattern(entry.Name) && MatchesPattern(entry.Name, account)) rank = std::max(rank, entry.Rank);
  }
  if (lockdown && rank <= 0) return true;
  for (const Entry& entry : entries) {
    if (entry.Shitlist && entry.AuthorRank > rank && Applies(entry, account)) return true;
  }
  for (const Ban& ban : bans) {
    if (ban.AuthorRank > rank && SameName(ban.Name, account)) return true;
  }
  return false;
}

// Beyond the list and the bans, rules remove on sight users without a rank;
// protection also whoever removed a user it protects, ranked or not.
void CheckOnSight(const std::vector<Entry>& entries, const std::vector<Ban>& bans, bool lockdown,
                  const std::vector<Rule>& rules, const Output& out) {
  AccessList list;
  list.Assign(entries);
  const bool protection =
      std::any_of(rules.begin(), rules.end(), [](const Rule& r) { return r.What == Rule::Kind::Protection; });
  for (const Action& action : out.Actions) {
    if (action.kind != Action::Kind::Removal) continue;
    const QByteArray account = AccountOf(action.User);
    if (account.isEmpty() || MayRemoveOnSight(entries, bans, lockdown, account)) continue;
    const Standing standing = list.StandingOf(account);
    if (!rules.empty() && !standing.Safelist && (standing.Rank <= 0 || protection)) continue;
    Fail("removed on sight a user ranked as high as whoever made the entry", action.User);
  }
}

// Nothing the keeper does removes a safelisted user.
void CheckSafelist(const std::vector<Entry>& entries, const Output& out) {
  AccessList list;
  list.Assign(entries);
  for (const Action& action : out.Actions) {
    if (action.kind == Action::Kind::Removal && list.StandingOf(AccountOf(action.User)).Safelist)
      Fail("removed a safelisted user", action.User);
  }
}

// The bot's clan as the keeper was told it, kept the plain way beside it.
struct ClanModel {
  QByteArray self;  // the bot's account
  QByteArray tag;
  int selfRank = -1;
  QHash<QByteArray, int> members;  // folded name -> clan rank
  ClanRankMap map;

  // A roster entry or a member's update, as the keeper keeps it.
  void Member(const QByteArray& name, int rank) {
    if (tag.isEmpty() || name.isEmpty()) return;
    members.insert(FoldName(name), rank);
    if (SameName(AccountOf(name), self)) selfRank = rank;
  }
  void Forget() {
    tag.clear();
    selfRank = -1;
    members.clear();
  }
  std::optional<int> RankOf(const QByteArray& account) const {
    if (tag.isEmpty()) return std::nullopt;
    const auto it = members.constFind(FoldName(account));
    if (it == members.constEnd()) return std::nullopt;
    return *it;
  }
  // The keeper rank: the list's, or the clan's where the account has no entry of its own and that is higher.
  int KeeperRank(const AccessList& list, const QByteArray& account) const {
    const int plain = list.StandingOf(account).Rank;
    const std::optional<int> clanRank = RankOf(account);
    if (!clanRank || list.Find(account) || IsPattern(account) || SameName(account, self)) return plain;
    return std::max(plain, map.For(*clanRank));
  }
};

// What a user's command may ask of the clan: only what the bot's clan rank
// allows, on members ranked below the user in keeper rank and clan rank.
void CheckClan(const ClanModel& clan, const AccessList& before, const Output& out, int rank, const QByteArray& asker) {
  const std::optional<int> mine = clan.RankOf(AccountOf(asker));
  for (const Action& action : out.Actions) {
    const bool officer = action.kind == Action::Kind::ClanInvite || action.kind == Action::Kind::ClanRemove ||
                         action.kind == Action::Kind::ClanRank || action.kind == Action::Kind::ClanSetMotd;
    if (!officer) continue;
    if (clan.tag.isEmpty() || clan.selfRank < 3) Fail("a clan request the bot's clan rank cannot make", action.User);
    if (action.kind != Action::Kind::ClanRemove && action.kind != Action::Kind::ClanRank) continue;
    const std::optional<int> theirs = clan.RankOf(action.User);
    if (!theirs) Fail("a clan request for someone outside the clan", action.User);
    if (clan.KeeperRank(before, action.User) >= rank) Fail("a clan request on a keeper rank not below", action.User);
    if (*theirs >= clan.selfRank) Fail("a clan request on a clan rank not below the bot's", action.User);
    if (mine && *theirs >= *mine) Fail("a clan request on a clan rank not below the asker's", action.User);
    if (action.kind != Action::Kind::ClanRank) continue;
    if (action.ClanRank < 1 || action.ClanRank >= clan.selfRank)
      Fail("a clan rank the server does not give", action.User);
    if (mine && action.ClanRank >= *mine) Fail("a clan rank not below the asker's", action.User);
  }
}

// The host's settings come from one line of its settings file each.
KeeperConfig ConfigFrom(Reader& in) {
  const auto line = [&in] {
    QByteArray text = in.Text();
    for (char& c : text) {
      if (c == '\0' || c == '\r' || c == '\n') c = ' ';
    }
    return text;
  };
  KeeperConfig config;
  config.Trigger = line();
  config.Greet = line();
  return config;
}

void Run(const QByteArray& data) {
  Reader in(data);
  qint64 now = 1'700'000'000'000;
  MemoryStore store;
  // The other writer's entries before the keeper starts.
  const quint8 preset = in.Byte();
  for (int i = 0; i < preset % 4; ++i) {
    Entry entry;
    entry.Name = in.Name();
    entry.Rank = static_cast<qint8>(in.Byte());
    const quint8 flags = in.Byte();
    entry.Safelist = flags & 1;
    entry.Shitlist = flags & 2;
    entry.Reason = in.Text();
    store.Elsewhere(entry);
  }
  Keeper k(store, ConfigFrom(in), [&now] { return now; });
  QString error;
  if (!k.Load(&error)) return;
  auto offered = std::make_shared<OfferedCommands>();
  k.SetExtraCommands(offered);
  ClanModel clan;
  std::vector<Ban> bansEver = store.data.Bans;

  while (!in.AtEnd()) {
    const auto op = static_cast<quint8>(in.Byte() % OpCount);
    Output out;
    switch (op) {
      case LoggedOnAs: {
        const QByteArray name = in.Name();
        out = k.LoggedOnAs(name);
        clan.self = AccountOf(name);
        break;
      }
      case JoinedChannel: out = k.JoinedChannel(in.Name()); break;
      case UserInChannel:
      case UserJoins:
      case FlagsUpdate: {
        const QByteArray name = in.Name();
        const quint8 flags = in.Byte();
        const std::vector<Entry> entries = k.Users().Entries();
        const bool lockdown = k.Lockdown();
        out = op == UserInChannel ? k.UserInChannel(name, flags)
              : op == UserJoins   ? k.UserJoins(name, flags)
                                  : k.FlagsUpdate(name, flags);
        CheckOnSight(entries, bansEver, lockdown, k.Rules().Rules(), out);
        break;
      }
      case UserSeenWithFacts: {
        const QByteArray name = in.Name();
        const quint8 how = in.Byte();
        UserFacts facts;
        static const char* const kProducts[] = {"W2BN", "WAR3", "W3XP", "D2DV", "D2XP", "STAR", "SEXP", "CHAT"};
        facts.Product = kProducts[how % 8];
        facts.Statstring = in.Text();
        facts.Ping = qint32(in.Number());
        const qint32 flags = in.Byte();
        const std::vector<Entry> entries = k.Users().Entries();
        const bool lockdown = k.Lockdown();
        out = how & 8 ? k.UserJoins(name, flags, facts) : k.UserInChannel(name, flags, facts);
        CheckOnSight(entries, bansEver, lockdown, k.Rules().Rules(), out);
        break;
      }
      case Heartbeat: {
        const std::vector<Entry> entries = k.Users().Entries();
        now += in.Byte() * 1000;
        out = k.Heartbeat();
        CheckSafelist(entries, out);
        break;
      }
      case StorePutRule: {
        Rule rule;
        rule.What = static_cast<Rule::Kind>(in.Byte() % 7);
        rule.Text = in.Text();
        rule.Limit = static_cast<qint16>(in.Number());
        rule.Window = in.Byte();
        rule.Reason = in.Text();
        rule.AuthorRank = in.Byte() % (keeper::kOwnerRank + 1);
        store.ElsewhereRule(rule);
        break;
      }
      case UserLeaves: out = k.UserLeaves(in.Name()); break;
      case UserTalk:
      case WhisperFromUser: {
        const QByteArray name = in.Name();
        const QByteArray text = in.Text();
        // The user's rank, the list and every present user's standing before the command.
        const int rank = clan.KeeperRank(k.Users(), AccountOf(name));
        const std::vector<Entry> before = k.Users().Entries();
        out = op == UserTalk ? k.UserTalk(name, text) : k.WhisperFromUser(name, text);
        AccessList old;
        old.Assign(before);
        // A rule may remove the speaker (a phrase, a flood): only one without a rank.
        Output byCommand = out;
        std::erase_if(byCommand.Actions, [&](const Action& action) {
          if (action.kind != Action::Kind::Removal || !SameName(action.User, name)) return false;
          if (clan.KeeperRank(old, AccountOf(name)) > 0) Fail("a rule removed a ranked speaker", name);
          return true;
        });
        std::vector<Standing> targets;
        for (const Action& action : byCommand.Actions) {
          Standing target = old.StandingOf(AccountOf(action.User));
          target.Rank = clan.KeeperRank(old, AccountOf(action.User));
          targets.push_back(target);
        }
        CheckRanks(before, k.Users(), targets, byCommand, rank);
        CheckClan(clan, old, out, rank, name);
        CheckSafelist(before, out);
        break;
      }
      case UserEmote: {
        const QByteArray name = in.Name();
        const std::vector<Entry> entries = k.Users().Entries();
        out = k.UserEmote(name, in.Text());
        CheckSafelist(entries, out);
        break;
      }
      case ServerInfo: {
        const std::vector<Entry> entries = k.Users().Entries();
        // Half the time a line of the server's own shape about a kick or ban.
        const quint8 form = in.Byte();
        QByteArray text = in.Text();
        if (form & 1) {
          static const char* const kForms[] = {" has been kicked by ", " has been banned by ",
                                               " was kicked out of the channel by ", " was banned by "};
          text = in.Name() + kForms[(form >> 1) % 4] + in.Name() + (form & 8 ? " (" + text + ")." : QByteArray("."));
        }
        out = k.ServerInfo(text);
        CheckSafelist(entries, out);
        break;
      }
      case ServerError: out = k.ServerError(in.Text()); break;
      case ServerRefusesBan: out = k.ServerError(Keeper::kBanRefused); break;
      case Disconnected:
        out = k.Disconnected();
        clan.Forget();
        clan.self.clear();
        break;
      case OwnerLine: out = k.OwnerLine(in.Text()); break;
      case ClockMoves: now += in.Number(); break;
      case Refresh: out = k.Refresh(); break;
      case StorePutEntry: {
        Entry entry;
        entry.Name = in.Name();
        entry.Rank = static_cast<qint8>(in.Byte());  // a database edited by hand may hold any rank
        const quint8 flags = in.Byte();
        entry.Safelist = flags & 1;
        entry.Shitlist = flags & 2;
        entry.Reason = in.Text();
        entry.AddedAt = now;
        entry.AuthorRank = in.Byte() % (keeper::kOwnerRank + 1);
        store.Elsewhere(entry);
        break;
      }
      case StoreRemoveEntry: store.ElsewhereRemove(in.Name()); break;
      case StorePutBan: {
        Ban ban;
        ban.Channel = in.Name();
        ban.Name = in.Name();
        ban.Reason = in.Text();
        ban.BannedAt = now;
        ban.AuthorRank = in.Byte() % (keeper::kOwnerRank + 1);
        store.ElsewhereBan(ban);
        break;
      }
      case StoreAddMail: {
        Mail mail;
        mail.Recipient = in.Name();
        mail.Sender = in.Name();
        mail.Text = in.Text();
        mail.SentAt = now;
        store.ElsewhereMail(mail);
        break;
      }
      case StoreFailing: store.failing = !store.failing; break;
      case OfferCommand: {
        ExtraCommand command;
        command.Name = FoldName(in.Name());
        command.Rank = static_cast<qint8>(in.Byte());
        command.Help = in.Text();
        offered->answers.insert(command.Name, in.Text());
        offered->commands.push_back(command);
        k.SetExtraCommands(offered);
        break;
      }
      case WithdrawCommands:
        offered = std::make_shared<OfferedCommands>();
        k.SetExtraCommands(in.Byte() & 1 ? offered : nullptr);
        break;
      case SetConfig: {
        KeeperConfig config = ConfigFrom(in);
        config.ClanRanks = clan.map;
        k.SetConfig(config);
        break;
      }
      case ClanInfo: {
        const QByteArray tag = in.Name();
        const int rank = in.Byte() % 6;
        out = k.ClanInfo(tag, rank);
        clan.Forget();
        clan.tag = tag;
        clan.selfRank = rank;
        break;
      }
      case ClanRoster: {
        const int count = in.Byte() % 8;
        out = k.ClanMemberList(count);
        clan.members.clear();
        for (int i = 0; i < count; ++i) {
          const QByteArray name = in.Name();
          const int rank = in.Byte() % 6;
          out = k.ClanMember(name, rank);
          clan.Member(name, rank);
          CheckLines(out);
        }
        break;
      }
      case ClanMember: {
        const QByteArray name = in.Name();
        const int rank = in.Byte() % 6;
        out = k.ClanMember(name, rank);
        clan.Member(name, rank);
        break;
      }
      case ClanMemberRemoved: {
        const QByteArray name = in.Name();
        out = k.ClanMemberRemoved(name);
        if (!clan.self.isEmpty() && SameName(AccountOf(name), clan.self)) {
          clan.Forget();
        } else {
          clan.members.remove(FoldName(name));
        }
        break;
      }
      case ClanRankChanged: {
        const int rank = in.Byte() % 6;
        out = k.ClanRankChanged(rank);
        clan.selfRank = rank;
        if (!clan.self.isEmpty()) clan.members.insert(FoldName(clan.self), rank);
        break;
      }
      case ClanAnswer: {
        static const char* const kWords[] = {"Success", "Accepted", "Declined", "NotAuthorized", "NotSent", ""};
        const qint64 ticket = in.Byte();
        const QByteArray word = kWords[in.Byte() % 6];
        out = k.ClanAnswer(ticket, word, in.Text());
        break;
      }
      case ClanMotd: {
        const qint64 ticket = in.Byte();
        out = k.ClanMotd(ticket, in.Text());
        break;
      }
      case SetClanRanks: {
        for (int& rank : clan.map.Ranks) {
          const quint8 b = in.Byte();
          rank = b & 0x80 ? -1 : b % (keeper::kHighestRank + 1);
        }
        KeeperConfig config = k.Config();
        config.ClanRanks = clan.map;
        k.SetConfig(config);
        break;
      }
      default: break;
    }
    CheckLines(out);
    // Every ban the keeper or the other writer stored, for later removals on sight.
    for (const Ban& ban : store.data.Bans) {
      if (std::find(bansEver.begin(), bansEver.end(), ban) == bansEver.end()) bansEver.push_back(ban);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}
