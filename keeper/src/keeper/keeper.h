// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/access_list.h"
#include "keeper/clan_ranks.h"
#include "keeper/entry.h"
#include "keeper/extra_commands.h"
#include "keeper/keeper_output.h"
#include "keeper/rules/user_facts.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace keeper {

class RuleBook;
class StoreAccess;
class UsersStore;
struct HistoryRow;
struct Rule;

// A bot's settings for its keeper, kept by the host (Dravel's Trigger and Greet
// keys, quorvane-cli's flags). The keeper reports changes through
// Output::ConfigChanged.
struct KeeperConfig {
  QByteArray Trigger = ".";
  QByteArray Greet;  // empty: no greeting; %user and %channel are filled in
  // Keeper ranks for the members of the bot's clan without an entry of their own.
  ClanRankMap ClanRanks = {};

  friend bool operator==(const KeeperConfig&, const KeeperConfig&) = default;
};

// Keeps one bot's channel. It is fed the bot's chat events, in the component's
// terms, and returns the lines to send and the notices to show; it never touches
// a socket, and it reads the time only through the clock it was given. The
// access list is read from the store once (and again by Refresh when another
// writer changed it) and every change is written through; a change a command
// makes is confirmed only once the store has it. Every read and write of the
// store runs through its StoreAccess: on a worker thread, an event never waits
// for the store, and what follows a write (the answer, the removals it calls
// for) comes when the write is confirmed, through SetLaterOutputs.
class Keeper {
public:
  // Milliseconds since the Unix epoch.
  using Clock = std::function<qint64()>;

  // The operator flag in a user's flags.
  static constexpr qint32 kOperatorFlag = 0x02;
  // The server's answer to a /ban from a user without full operator status.
  static constexpr const char* kBanRefused = "You have to be at least a Channel Operator to use this command.";
  static constexpr const char* kNotOperator = "I am not a channel operator here.";
  // How long the server has to refuse a /ban or /unban before it counts as done.
  static constexpr qint64 kServerAnswerMs = 3000;
  // Commands a user may give in a burst; then one more every kCommandRefillMs.
  static constexpr int kCommandBurst = 5;
  static constexpr qint64 kCommandRefillMs = 3000;
  static constexpr const char* kSlowDown = "Slow down: your commands are ignored for a few seconds.";
  // How long a bot may take to deliver a mail it claimed before others may.
  static constexpr qint64 kMailClaimMs = 10 * 60 * 1000;
  // One voice per channel: a claim of it holds this long. The holder renews it
  // once a third of it has gone by; a quiet keeper asks whether it is free at
  // each heartbeat, and the host gives one every kHeartbeatMs.
  static constexpr qint64 kVoiceLeaseMs = 15000;
  static constexpr int kHeartbeatMs = 2000;
  // A holder without operator status can lose the voice to a bot with it at
  // any time: before it answers for the channel, it asks the store again
  // unless its last claim came back within this long.
  static constexpr qint64 kVoiceDoubtMs = 250;

  // access must outlive the keeper.
  Keeper(StoreAccess& access, KeeperConfig config, Clock clock);
  // On the store at once, on the caller's thread. store must outlive the keeper.
  Keeper(UsersStore& store, KeeperConfig config, Clock clock);
  ~Keeper();
  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

  // Reads the store; done(ok, error) follows once it is read (at once where the
  // access runs at once). Until then, and on a failure, the keeper stays
  // inactive (every event gives nothing). A keeper already active keeps
  // working meanwhile and takes the new list once it is read.
  using Loaded = std::function<void(bool ok, const QString& error)>;
  void Load(Loaded done);
  // The same where the access runs at once; with one that does not, false and
  // *error says the store is still being read.
  bool Load(QString* error);
  bool Active() const { return loaded_; }

  const KeeperConfig& Config() const { return config_; }
  void SetConfig(const KeeperConfig& config) { config_ = config; }
  bool Lockdown() const { return lockdown_; }
  bool Operator() const { return operator_; }

  // Reloads the store when another bot or process changed it, and then acts
  // on the users in the channel as on sight (where it speaks and holds
  // operator status). Cheap when nothing changed; a host calls it when the
  // store says something changed (ThreadedStoreAccess::WatchChanges). The
  // look and the reload run as one job, and one at a time: a call while one
  // is under way looks again once it is over.
  Output Refresh();

  // One voice per channel. Given the server's address, the keeper claims the
  // voice of its channel (the address and the folded channel name) in the
  // store for the bot's unique name, and only while it holds it does it answer
  // commands said in the channel, act on sight, greet and deliver mail to
  // users it sees. Whispers to the bot and the owner's own lines are answered
  // always: they are for this bot alone. Without an address (empty) the
  // keeper always speaks.
  void SetServer(const QByteArray& server) { server_ = server; }
  // Whether the keeper speaks for its channel now.
  bool Speaking() const;
  // Renews the voice, or asks whether it is free; the host calls it every
  // kHeartbeatMs while the bot is connected.
  Output Heartbeat();

  // The bot's chat events.
  Output LoggedOnAs(const QByteArray& Username);
  Output JoinedChannel(const QByteArray& ChannelName);
  // facts: the product, statstring and ping the server gave, for the rules
  // (its Flags are set from flags).
  Output UserInChannel(const QByteArray& Username, qint32 flags, UserFacts facts = {});
  Output UserJoins(const QByteArray& Username, qint32 flags, UserFacts facts = {});
  Output UserLeaves(const QByteArray& Username);
  Output UserTalk(const QByteArray& Username, const QByteArray& Message);
  Output WhisperFromUser(const QByteArray& Username, const QByteArray& Message);
  Output UserEmote(const QByteArray& Username, const QByteArray& Message);
  Output FlagsUpdate(const QByteArray& Username, qint32 flags);
  Output ServerInfo(const QByteArray& Message);
  Output ServerError(const QByteArray& Message);
  // The connection closed: the bot is in no channel and holds no status.
  Output Disconnected();
  // The bot's clan (its tag, the bot's clan rank) and its roster, as the
  // server tells them. Ranks are the server's: 0 initiate to 4 chieftain.
  Output ClanInfo(const QByteArray& Tag, qint32 Rank);
  Output ClanMemberList(qint32 Count);                         // a new roster: its members follow
  Output ClanMember(const QByteArray& Username, qint32 Rank);  // listed, joined or changed
  Output ClanMemberRemoved(const QByteArray& Username);
  Output ClanRankChanged(qint32 NewRank);  // the bot's own
  // The answer to a clan action with this ticket: the server's result word
  // ("Success", ...) and its sentence; the host gives "NotSent" for one it
  // could not send.
  Output ClanAnswer(qint64 Ticket, const QByteArray& Word, const QByteArray& Sentence);
  // The message of the day, answering a ClanReadMotd action.
  Output ClanMotd(qint64 Ticket, const QByteArray& Message);
  // A chat line with this ticket has left the bot, or will not.
  Output ChatLeft(qint64 Ticket);
  Output ChatDropped(qint64 Ticket);

  // A line the owner typed in the host's input. Output::Command says whether it
  // was a keeper command (then it is not sent to the server); answers come as
  // notices of kind Answer.
  Output OwnerLine(const QByteArray& Line);

  // The access list as loaded, for hosts that show it.
  // It is replaced as a whole when the store is read again.
  const AccessList& Users() const { return *list_; }
  // The rules as loaded, replaced as a whole like the list.
  const RuleBook& Rules() const { return *rules_; }

  // Where output goes that comes after the event that caused it (a script
  // command's answer that comes later). The host applies it like any event's.
  using LaterOutputs = std::function<void(Output)>;
  void SetLaterOutputs(LaterOutputs later) { later_ = std::move(later); }

  // Where to look for commands the keeper does not know itself (null: none).
  // They answer like the keeper's own; help lists them.
  void SetExtraCommands(std::shared_ptr<ExtraCommands> commands) { extra_ = std::move(commands); }
  // Whether NAME (any letter case) is one of the keeper's own commands.
  static bool IsOwnCommand(const QByteArray& name);

private:
  struct State;
  struct ClanState;
  struct StoreResult;
  struct Snapshot;
  // Who a command or an action is for, and how answers reach them.
  struct Asker {
    enum class Via { Owner, Channel, Whisper, OnSight };
    Via via = Via::OnSight;
    QByteArray Name;  // as the channel shows it
    int Rank = 0;
    qint64 Channel = 0;  // the channel (State::channelSerial) the command came in
    bool Here = false;   // they were in it then
  };

  // Runs job where the store lives, then then() here with what the job set;
  // then()'s output goes where Deliver sends it. then() is dropped when the
  // keeper is gone by then.
  using StoreJob = std::function<void(UsersStore&, StoreResult&)>;
  using StoreThen = std::function<void(const StoreResult&, Output&)>;
  void Store(Output& out, StoreJob job, StoreThen then);
  // Where an answer to a command reaches its asker now: one who spoke in a
  // channel the bot has left since, or who left it, is whispered to.
  Asker Reach(const Asker& asker) const;
  // On the store's side: reads it whole and builds the list's index there, so
  // that this thread only takes the result.
  static void ReadStore(UsersStore& store, Snapshot& snapshot);
  void Apply(Snapshot& snapshot);
  // The entry as the writes under way will leave it: what a change builds on.
  const Entry* Intended(const QByteArray& name) const;
  void WriteEntry(const Asker& asker, Entry entry, bool remove, Output& out,
                  std::function<void(const Entry& entry, bool removed, Output& out)> then);
  // Puts mail back among that waiting, unless a reload already did.
  void KeepMail(Mail mail);
  // The users in the channel, other than the bot, who are this account.
  std::vector<QByteArray> HereAs(const QByteArray& account) const;
  bool IsSelf(const QByteArray& username) const;
  void SetOperator(bool holds, Output& out);
  // Where the keeper claims a voice: it knows its server, name and channel.
  bool Voiced() const;
  // keepUntil: the end of the claim held, asked again as it is (0: a new claim).
  void ClaimVoice(Output& out, qint64 keepUntil = 0);
  // Gives up the voice claimed for the channel it is leaving.
  void ReleaseVoice();
  // Does `act` for the channel now, or, where the voice may have been taken
  // over since the last claim came back (kVoiceDoubtMs), once the store says
  // this bot still holds it; the acts asked meanwhile follow in order.
  void WhenVoiced(Output& out, std::function<void(Output&)> act);
  void AskVoice(Output& out);
  // A claim came back: the keeper holds the voice until `until`, or `holder` does.
  void VoiceIs(const QByteArray& holder, qint64 until, Output& out);
  // Acts on every user in the channel as on sight (a new list, a new voice).
  void LookAtChannel(bool mail, Output& out);
  void UserSeen(const QByteArray& username, bool joined, Output& out);
  Output SeenBeforeLoad(const QByteArray& username, qint32 flags);
  // Once the list is read: acts on the channel as it was seen meanwhile.
  void CatchUp();
  // Removes the user if the access list, the bans or the lockdown say so.
  // Returns true when a removal was sent.
  bool OnSight(const QByteArray& username, Output& out);
  // by: who or what the history records as removing (empty: the asker).
  void Remove(const QByteArray& username, const QByteArray& reason, const Asker& asker, bool ban, Output& out,
              const QByteArray& by = {});
  // Tells the outcome of the oldest ban or unban still waiting for the server.
  void BanOutcome(bool done, const QByteArray& refusal, Output& out);
  // Tells as done the bans and unbans the server let pass in silence.
  void SettleBans(Output& out);
  void DeliverMail(const QByteArray& username, Output& out);
  void Greet(const QByteArray& username, Output& out);
  // A line that may be a command; false when it is not one.
  bool Command(const Asker& asker, const QByteArray& line, Output& out);
  bool RunExtra(const Asker& asker, const ExtraCommand& command, const QByteArray& args, Output& out);
  void Answer(const Asker& asker, const QByteArray& text, Output& out) const;
  // A command's answer of several lines, a few of them at most.
  void AnswerLines(const Asker& asker, const QByteArray& text, Output& out) const;
  // Hands output that comes after its event to the host: into the event's own
  // output while that is still being made, else through later_.
  void Deliver(Output out);
  void Note(const Asker& asker, Notice::Kind kind, const QByteArray& what, const QByteArray& whom, Output& out) const;
  bool Saved(bool ok, const QString& error, const Asker& asker, Output& out) const;
  // Whether a user's command is within their allowance; if not, it is ignored
  // and they are told once.
  bool Allowed(const Asker& asker, Output& out);

  // Commands, in keeper_commands.cpp.
  void Say(const Asker& asker, const QByteArray& args, Output& out);
  void KickOrBan(const Asker& asker, const QByteArray& args, bool ban, Output& out);
  void Unban(const Asker& asker, const QByteArray& args, Output& out);
  void ListBans(const Asker& asker, const QByteArray& args, Output& out);
  void Add(const Asker& asker, const QByteArray& args, Output& out);
  void Rem(const Asker& asker, const QByteArray& args, Output& out);
  void Find(const Asker& asker, const QByteArray& args, Output& out);
  void Whoami(const Asker& asker, Output& out);
  void SetFlag(const Asker& asker, const QByteArray& args, bool shitlist, bool on, Output& out);
  void SetLockdown(const Asker& asker, const QByteArray& args, Output& out);
  void SetGreet(const Asker& asker, const QByteArray& args, Output& out);
  void SendMail(const Asker& asker, const QByteArray& args, Output& out);
  void SetTrigger(const Asker& asker, const QByteArray& args, Output& out);
  // Whether the asker may act on the target account (a name or pattern); if
  // not, answers why.
  bool MayActOn(const Asker& asker, const QByteArray& target, Output& out);

  // The clan, in clan_commands.cpp.
  // The account's standing, its rank raised by the clan-rank mapping where it
  // is a member of the bot's clan without an entry of its own; *from then
  // says so ("clan rank Shaman").
  Standing StandingOf(const QByteArray& account, QByteArray* from = nullptr) const;
  void ListMembers(const Asker& asker, Output& out);
  void Motd(const Asker& asker, const QByteArray& args, Output& out);
  void Invite(const Asker& asker, const QByteArray& args, Output& out);
  void ChangeClanRank(const Asker& asker, const QByteArray& args, bool up, Output& out);
  void ClanKick(const Asker& asker, const QByteArray& args, Output& out);
  // Whether the bot is in a clan and may make the request; if not, answers why.
  bool ClanReady(const Asker& asker, const QByteArray& verb, bool officer, Output& out);
  void ClanRequest(const Asker& asker, Action action, int what, const QByteArray& target, Output& out);
  // Tells the askers of the clan requests still waiting that no answer will come.
  void ForgetClanRequests(Output& out);

  // Rules, in rules/rule_actions.cpp: what they do to users and lines.
  // Whether rules may remove this user: not the bot, nor anyone ranked or safelisted.
  bool RuleMayRemove(const QByteArray& username) const;
  bool RulesOnSight(const QByteArray& username, Output& out);
  // A line said or emoted: a phrase, or talking too fast. True when the user is being removed.
  bool RulesOnLine(const QByteArray& username, const QByteArray& line, Output& out);
  // A join or a leave, counted against the join flood rule; true when the user is being removed.
  bool CountMove(const QByteArray& username, bool joined, Output& out);
  // kind: 0 talk, 1 join. Warns, kicks or bans as the user's record says.
  bool Flooded(const QByteArray& username, int kind, const Rule& rule, Output& out);
  void RemoveIdle(Output& out);
  // The server's line telling of a kick or ban: protection, and rejoining when it was the bot.
  void RemovalSeen(const QByteArray& message, Output& out);
  void RuleRemove(const QByteArray& username, const Rule& rule, bool ban, Output& out);
  // Records a removal (or another action) in the history, on the store's side.
  void Record(const QByteArray& action, const QByteArray& by, const QByteArray& whom, const QByteArray& reason,
              Output& out);

  // Rule commands, in rules/rule_commands.cpp.
  void PhraseCommand(const Asker& asker, const QByteArray& args, Output& out);
  void ProductCommand(const Asker& asker, const QByteArray& args, Output& out);
  void LevelCommand(const Asker& asker, const QByteArray& args, Output& out);
  void PingCommand(const Asker& asker, const QByteArray& args, Output& out);
  void IdleCommand(const Asker& asker, const QByteArray& args, Output& out);
  void FloodCommand(const Asker& asker, const QByteArray& args, Output& out);
  void ProtectCommand(const Asker& asker, const QByteArray& args, Output& out);
  void ListRules(const Asker& asker, const QByteArray& args, Output& out);
  void RuleCommand(const Asker& asker, const QByteArray& args, Output& out);
  void HistoryCommand(const Asker& asker, const QByteArray& args, Output& out);
  // Writes the rule (replacing the one with its Id, when not 0), or removes
  // it, then takes the change into the book and answers `done`.
  void WriteRule(const Asker& asker, Rule rule, bool remove, const QByteArray& done, Output& out);

  std::unique_ptr<StoreAccess> ownedAccess_;  // the store at once, when given a store
  StoreAccess& access_;
  KeeperConfig config_;
  Clock clock_;
  std::unique_ptr<AccessList> list_;
  std::unique_ptr<RuleBook> rules_;
  QByteArray server_;
  bool loaded_ = false;
  bool reading_ = false;       // a load or a refresh is under way
  bool refreshAgain_ = false;  // told of a change while one was under way
  bool operator_ = false;
  bool lockdown_ = false;
  std::unique_ptr<State> state_;
  std::unique_ptr<ClanState> clan_;
  std::shared_ptr<ExtraCommands> extra_;
  LaterOutputs later_;
  Output* current_ = nullptr;  // the output of the event being handled, if any
  // Callbacks that outlive the keeper find this gone.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace keeper
