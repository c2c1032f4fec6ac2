// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "simulation/channel_life.h"
#include "simulation/flood_quota.h"
#include "simulation/friends_and_clans.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class Quorvane;

namespace simulation {

// A simulated BNLS server and Battle.net chat server on 127.0.0.1 (ports chosen
// by the system) that log on any number of bots the plain way (version check,
// one CD-key, password logon, enter chat, join) by answering each request by
// its ID, not byte-exactly.
//
// By default a joining bot finds a few users, and the server can stream talk
// events to every bot in chat: for load and soak runs (bots do not see each
// other then). With its channel life started, the channel is a lively one
// instead (see ChannelLife): the bots in a channel see each other come and
// talk, emotes come back to their sender, whispers are answered, users answer
// a bot that names them, and profile keys (packet 0x26) are answered and kept
// (packet 0x27). The lively channel's users are in every channel.
//
// Channel operators, as the open-source chat server has them. A bot that
// enters a channel nobody is in (no other bot, no visitor, and none of the
// made-up users: setChannelUsers(0) and no channel life) is its temporary
// operator: the info "you are now tempOP for this channel" and flag 0x02 in
// its own flags update. An account made an operator with setOperator is a full
// channel operator wherever it goes (flag 0x02 from its first sight). Either
// may "/kick NAME [REASON]"; only a full operator may "/ban NAME [REASON]" and
// "/unban NAME". Refusals and unknown users are answered with the open-source
// server's texts; a kicked or banned bot lands in "The Void". A channel keeps
// its bans until it is empty: a banned visitor or bot cannot enter until then.
class SimServer : public QObject {
  Q_OBJECT
public:
  using Clock = std::function<qint64()>;

  explicit SimServer(QObject* parent = nullptr);
  ~SimServer() override;

  quint16 bnlsPort() const { return m_bnls.serverPort(); }
  quint16 bnetPort() const { return m_bnetPort; }

  // Sends `perTick` talk events to every bot in chat every `intervalMs`.
  void startStream(int intervalMs, int perTick);
  void stopStream();

  // How many other users a joining bot finds in its channel (5 unless set).
  void setChannelUsers(int n) { m_channelUsers = n; }

  // Makes the channel lively: something happens about every `intervalMs`.
  void startChannelLife(int intervalMs, quint32 seed = 1);
  const ChannelLife* channelLife() const { return m_life.get(); }

  int botsInChat() const;
  quint64 eventsSent() const { return m_eventsSent; }

  // Makes an account a full channel operator in every channel it enters from now on.
  void setOperator(const QByteArray& account, bool op = true);

  // Visitors: made-up users that a test or the demo brings into a channel; the
  // bots in it see them come, talk and go. A D2 user's name may be
  // "character*account": the account is what kicks and bans name.
  // False, and nothing happens, when the user is banned there or already in.
  bool userJoins(const QByteArray& channel, const SimUser& user);
  bool userLeaves(const QByteArray& channel, const QByteArray& name);
  // The user (a visitor, or anyone named) says a line in the channel.
  void userTalks(const QByteArray& channel, const QByteArray& name, const QByteArray& text);
  // The user whispers to a bot in chat; false when no such bot is.
  bool userWhispers(const QByteArray& name, const QByteArray& bot, const QByteArray& text);
  // Who is in a channel now: bots and visitors, as shown (the lively channel's
  // users are left out).
  QByteArrayList usersIn(const QByteArray& channel) const;
  bool isInChannel(const QByteArray& channel, const QByteArray& name) const;
  bool isBanned(const QByteArray& channel, const QByteArray& account) const;

  // The open-source server's flood quota (see FloodQuota) on every bot's chat
  // packets, on this clock (milliseconds; a monotonic clock unless set). While
  // on, every chat packet received is recorded.
  void setFloodQuota(bool on) { m_floodQuota = on; }
  void setClock(Clock clock) { m_clock = std::move(clock); }
  struct Line {
    qint64 at;        // on the server's clock
    QByteArray bot;   // who sent it
    QByteArray text;  // without the terminating zero
    bool said;        // false when warned, refused or disconnected for it
  };
  const QList<Line>& lines() const { return m_lines; }
  // For soak runs, which count what reached the server and how fast logons
  // started: records every chat packet received, quota or not (lines()), and
  // every connection accepted (takeAccepts()).
  void setRecording(bool on) { m_recording = on; }
  // The lines recorded so far; the record starts empty again.
  QList<Line> takeLines() { return std::exchange(m_lines, {}); }
  int warnings() const { return m_warnings; }

  // Friends lists and clans (see FriendsAndClans), kept for every account.
  FriendsAndClans& friendsAndClans() { return *m_social; }
  // Where a made-up account is (a friend or clan member who is no bot): its
  // clan's members logged on are told as it logs on, moves and logs off;
  // friends see it when they ask. A bot's own presence follows its connection.
  void setPresence(const QByteArray& account, const FriendsAndClans::Presence& presence);
  int quotaDisconnects() const { return m_quotaDisconnects; }

  // A connection accepted, on the server's clock (a logon's first connection is the BNLS one).
  struct Accept {
    qint64 at;
    bool bnet;  // the chat server's; false for BNLS
  };
  QList<Accept> takeAccepts() { return std::exchange(m_accepts, {}); }

  // A chat server restart. Each connection dropped here first has every byte
  // already received read and answered, so only what is still on its way is
  // lost; then it is closed. Dropping all returns how many there were; the
  // random drop takes one chat connection in `oneIn` (rounded) and returns
  // the names of their bots.
  int dropBnetConnections();
  QByteArrayList dropRandomBnetConnections(int oneIn, QRandomGenerator& random);
  // Stops listening on the chat server's port, so connecting is refused, and
  // listens on the same port again after `ms`.
  void refuseBnet(int ms);
  bool bnetListening() const { return m_bnet.isListening(); }

private:
  struct Client {
    QPointer<QTcpSocket> socket;
    QByteArray in;
    bool bnet = false;
    bool inChat = false;
    QByteArray name;
    QByteArray product = "RATS";  // in wire order, as packet 0x50 names it
    QByteArray channel;           // the key of the channel it is in; empty for none
    quint32 flags = 0;            // 0x02 while a channel operator there
    bool tempOp = false;          // an operator only for having come first
    bool closing = false;         // disconnected for flooding; nothing more is read
    FloodQuota quota;
  };
  // A channel while anyone is in it.
  struct Channel {
    QByteArray name;  // as the first to enter spelled it
    QList<Client*> bots;
    QList<SimUser> visitors;
    QSet<QByteArray> bans;  // accounts, lower case
  };
  // Someone a command names, found in the command giver's channel.
  struct Target {
    Client* bot = nullptr;
    qsizetype visitor = -1;
    std::optional<SimUser> lively;
    QByteArray account;
    quint32 flags = 0;
  };
  void accept(QTcpServer& server, bool bnet);
  void drainAndDrop(QTcpSocket* socket);
  void listenBnetAgain();
  qint64 now() const;
  void onData(Client& c);
  void answerBNLS(Client& c, const QByteArray& message);
  void answerBnet(Client& c, const QByteArray& frame);
  bool passesQuota(Client& c, const QByteArray& line);
  void joinChannel(Client& c, const QByteArray& channel);
  void leaveChannel(Client& c);
  void chatLine(Client& c, const QByteArray& line);
  bool operatorCommand(Client& c, const QByteArray& line);
  void kick(Client& c, const QByteArray& name, const QByteArray& reason);
  void ban(Client& c, const QByteArray& name, const QByteArray& reason);
  void unban(Client& c, const QByteArray& name);
  std::optional<Target> findIn(const Channel& channel, const QByteArray& name) const;
  bool loggedOn(const QByteArray& name) const;
  bool isOperatorAccount(const QByteArray& account) const;
  void removeTarget(Channel& channel, const Target& target);
  void toChannel(const Channel& channel, const QByteArray& bytes, const Client* except = nullptr);
  Channel* channelOf(const Client& c);
  void answerProfile(Client& c, const QByteArray& frame);
  void writeProfile(const QByteArray& frame);
  void toBotsInChat(const QByteArray& bytes, const Client* except = nullptr);
  void later(const Happening& happening, const QByteArray& botName);
  void send(const Happening& happening, Client* onlyTo);
  QByteArray statstringOf(const Client& c) const;
  void tick();
  void live();

  FriendsAndClans::Presence presenceOf(const QByteArray& account) const;
  bool deliverTo(const QByteArray& account, const QByteArray& bytes);
  QByteArrayList neighboursOf(const QByteArray& account) const;

  QTcpServer m_bnls;
  QTcpServer m_bnet;
  QList<Client*> m_clients;
  QTimer m_stream;
  QTimer m_lifeTimer;
  std::unique_ptr<ChannelLife> m_life;
  int m_perTick = 0;
  int m_channelUsers = 5;
  quint64 m_eventsSent = 0;
  QHash<QByteArray, Channel> m_channels;  // by name, lower case
  QSet<QByteArray> m_operators;           // accounts, lower case
  QSet<QByteArray> m_accounts;            // every account seen, lower case
  bool m_floodQuota = false;
  Clock m_clock;
  QList<Line> m_lines;
  bool m_recording = false;
  QList<Accept> m_accepts;
  quint16 m_bnetPort = 0;  // kept while refusing, to listen on it again
  QTimer m_refusal;
  int m_warnings = 0;
  int m_quotaDisconnects = 0;
  QHash<QByteArray, FriendsAndClans::Presence> m_presence;  // made-up accounts, lower case
  std::unique_ptr<FriendsAndClans> m_social;
};

// Points a component at the simulated servers as a Starcraft bot named `user`
// whose home channel is `channel`.
void logOnToSimServer(Quorvane& q, const QByteArray& bnls, const QByteArray& bnet, const QByteArray& user,
                      const QByteArray& channel);
void logOnToSimServer(Quorvane& q, const SimServer& server, const QByteArray& user, const QByteArray& channel);

}  // namespace simulation
