// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

// The connection component: one instance per bot. The host fills the settings,
// calls Connect, and hears everything that happens through the signals below,
// delivered synchronously on the host's thread in the order they are raised.
// Every string is a byte string: nothing is translated between code pages.

#include <quorvane/message_box.h>
#include <quorvane/quorvane_export.h>
#include <quorvane/socket.h>

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>

class QuorvanePrivate;

class QUORVANE_EXPORT Quorvane : public QObject {
  Q_OBJECT
  Q_PROPERTY(QByteArray Server READ Server WRITE setServer)
  Q_PROPERTY(QByteArray Username READ Username WRITE setUsername)
  Q_PROPERTY(QByteArray Password READ Password WRITE setPassword)
  Q_PROPERTY(QByteArray NewPassword READ NewPassword WRITE setNewPassword)
  Q_PROPERTY(QByteArray Product READ Product WRITE setProduct)
  Q_PROPERTY(QByteArray Character READ Character WRITE setCharacter)
  Q_PROPERTY(QByteArray CDKey READ CDKey WRITE setCDKey)
  Q_PROPERTY(QByteArray LODKey READ LODKey WRITE setLODKey)
  Q_PROPERTY(QByteArray Realm READ Realm WRITE setRealm)
  Q_PROPERTY(QByteArray BNLSBotID READ BNLSBotID WRITE setBNLSBotID)
  Q_PROPERTY(QByteArray BNLSBotPassword READ BNLSBotPassword WRITE setBNLSBotPassword)
  Q_PROPERTY(QByteArray HomeChannel READ HomeChannel WRITE setHomeChannel)
  Q_PROPERTY(bool UseRealm READ UseRealm WRITE setUseRealm)
  Q_PROPERTY(bool ChangePassword READ ChangePassword WRITE setChangePassword)
  Q_PROPERTY(bool Connected READ Connected)
  Q_PROPERTY(QByteArray BNLSServer READ BNLSServer WRITE setBNLSServer)
  Q_PROPERTY(bool LocalHashing READ LocalHashing WRITE setLocalHashing)
  Q_PROPERTY(bool SendQueue READ SendQueue WRITE setSendQueue)
  Q_PROPERTY(qint32 KeepAlive READ KeepAlive WRITE setKeepAlive)
  Q_PROPERTY(qint32 LogonTimeout READ LogonTimeout WRITE setLogonTimeout)
  Q_PROPERTY(QByteArray Proxy READ Proxy WRITE setProxy)
  Q_PROPERTY(qint32 FriendUpdateInterval READ FriendUpdateInterval WRITE setFriendUpdateInterval)

public:
  // The BNLS server used unless the host sets BNLSServer.
  static const QByteArray DefaultBNLSServer;

  explicit Quorvane(QObject* parent = nullptr);
  // Tests and special hosts give their own sockets.
  explicit Quorvane(quorvane::SocketFactory factory, QObject* parent = nullptr);
  ~Quorvane() override;

  // Settings. "host" or "host:port" for the two servers (ports 6112 and 9367 by default).
  QByteArray Server() const;
  void setServer(const QByteArray& value);
  QByteArray Username() const;
  void setUsername(const QByteArray& value);
  QByteArray Password() const;
  void setPassword(const QByteArray& value);
  QByteArray NewPassword() const;
  void setNewPassword(const QByteArray& value);
  QByteArray Product() const;
  void setProduct(const QByteArray& value);
  QByteArray Character() const;
  void setCharacter(const QByteArray& value);
  QByteArray CDKey() const;
  void setCDKey(const QByteArray& value);
  QByteArray LODKey() const;
  void setLODKey(const QByteArray& value);
  QByteArray Realm() const;
  void setRealm(const QByteArray& value);
  QByteArray BNLSBotID() const;
  void setBNLSBotID(const QByteArray& value);
  QByteArray BNLSBotPassword() const;
  void setBNLSBotPassword(const QByteArray& value);
  QByteArray HomeChannel() const;
  void setHomeChannel(const QByteArray& value);
  bool UseRealm() const;
  void setUseRealm(bool value);
  bool ChangePassword() const;
  void setChangePassword(bool value);
  bool Connected() const;
  QByteArray BNLSServer() const;
  void setBNLSServer(const QByteArray& value);
  // True: the password and CD-key hashes are computed here and neither ever
  // reaches BNLS, which is asked only for authorization, the NLS revision and
  // the version check; a CD-key that cannot be valid is refused at Connect.
  // False (the default): BNLS computes them.
  bool LocalHashing() const;
  void setLocalHashing(bool value);
  // Staying online; both off by default. With SendQueue true, Send queues the
  // line: lines leave in order once the logon has joined the home channel,
  // each as soon as the servers' flood limits allow, a long line cut into
  // pieces. A connection the server drops keeps them for the next logon;
  // Disconnect and ClearSendQueue drop them. Turning it off changes only where
  // later lines go: lines already waiting still leave.
  bool SendQueue() const;
  void setSendQueue(bool value);
  // Seconds between keep-alive packets (0x00) while in chat; 0 sends none.
  qint32 KeepAlive() const;
  void setKeepAlive(qint32 value);
  // Seconds a logon may take from Connect until chat; then the connections
  // close and LogonFailed says so. 0 (the default): no limit. Read at Connect.
  qint32 LogonTimeout() const;
  void setLogonTimeout(qint32 value);
  // A SOCKS5 proxy for all three connections, "socks5://host:port" or
  // "socks5://user:password@host:port"; empty (the default): none. Read at
  // Connect: a text that is no such URL ends the logon there (ProxyInvalid), a
  // proxy that cannot be reached or refuses ends it when it does (ProxyFailed).
  // Descriptions name the proxy without its password.
  QByteArray Proxy() const;
  void setProxy(const QByteArray& value);
  // Seconds between asking the server for the state of each friend (packet
  // 0x66), as the game clients do, so FriendUpdate keeps the list current;
  // 60 unless set, 0 never. Nothing is asked until the host calls
  // RequestFriendsList, and only for the friends of the list it answered.
  qint32 FriendUpdateInterval() const;
  void setFriendUpdateInterval(qint32 value);

  // Byte utilities.
  QByteArray makeserver(const QByteArray& data) const;
  QByteArray ToHex(const QByteArray& data) const;
  qint32 GetDWORD(const QByteArray& data) const;
  qint32 GetWORD(const QByteArray& data) const;
  qint32 getverbyte() const;
  qint32 getbnlsbyte() const;
  qint32 BNLSChecksum(const QByteArray& Password, qint32 ServerCode);

  // Connection.
  void Connect();
  void Disconnect();
  void Send(const QByteArray& Message);
  // Says Message in chat on someone else's behalf (a user's request, a script,
  // an automatic answer): unlike Send, no piece of it ever reaches the server
  // as a command, however it is cut or padded. Only a leading emote ("/me ",
  // "/emote ") or whisper ("/w NAME ", "/whisper", "/m", "/msg") keeps its form;
  // a piece that would begin with `/` is said behind a quote mark. With
  // SendQueue true the pieces queue, and such text never takes more than
  // SendQueueTextLimit of the queue (the rest stays for the owner's lines and
  // removals); else they are sent at once. A Ticket other than 0 is told back
  // once: ChatLeft when the last piece left the bot, ChatDropped when the text
  // was refused, or dropped from the queue before it left.
  void SendChat(const QByteArray& Message, qint64 Ticket = 0);
  // Drops every line waiting in the send queue.
  void ClearSendQueue();
  // The most lines (pieces of cut lines counted one by one) the send queue holds.
  static const qint32 SendQueueLimit;
  // The most of them that may be text from SendChat.
  static const qint32 SendQueueTextLimit;
  // Bytes given to the Battle.net connection that have not left yet: those in
  // the program's buffer and, where the system tells, those sent but not yet
  // acknowledged by the server's side. 0 when not connected.
  qint64 UnsentBytes() const;

  // Profile keys: RequestKey(account, names...), WriteKey(account, names..., values...).
  // Each request goes out under an ID of its own, and each answer raises
  // KeyReturn for the names of the request it echoes the ID of: requests made
  // one after another are answered one after another, and an answer no
  // request waits for raises nothing. A request made while not connected
  // sends nothing and waits for nothing.
  void RequestKey(const QByteArray& Username, const QList<QByteArray>& saMyArray);
  void WriteKey(const QByteArray& Username, const QList<QByteArray>& saMyArray);

  // Raises a chat event as if the server had sent it. EventType is lower-cased
  // in place; for "user" and "join" Message is replaced by its description.
  void SimulateEvent(qint16 PassedControl, QByteArray& EventType, QByteArray& Message, const QByteArray& Username = {},
                     qint32 flags = 0, qint32 Ping = 0);

  // Whether a host listens to Debugger, so hex dumps are built only when needed.
  bool debuggerListened() const;

  // Sends a line that removes User from the channel (a kick or a ban). With
  // SendQueue true it waits in a lane of its own that leaves before every chat
  // line waiting, held back only by the flood limits, which count both lanes
  // together; a removal of a user who already has one waiting is not queued
  // again (names compared case-insensitively), and one for a user who leaves
  // the channel, or for everyone when the bot changes channel, is dropped.
  // It is counted in SendQueueChanged and told in QueuedLineSent like any line.
  // With SendQueue false it is sent at once, as Send does.
  void SendRemoval(const QByteArray& User, const QByteArray& Line);

  // Friends. RequestFriendsList asks for the account's friends list (FriendsList,
  // then one FriendListed per entry) and starts asking for their states every
  // FriendUpdateInterval. Add, remove and promote are the server's "/f"
  // commands, sent as Send sends a line (queued with SendQueue true); the
  // server answers with FriendAdded, FriendRemoved and FriendMoved. An account
  // name that is empty or holds a blank or control byte is refused (false) and
  // nothing is sent. Nothing is sent while not connected.
  void RequestFriendsList();
  bool AddFriend(const QByteArray& Account);
  bool RemoveFriend(const QByteArray& Account);
  bool PromoteFriend(const QByteArray& Account);

  // Clans. Each request goes out under a cookie of its own, returned here (0:
  // nothing was sent, for not being connected or for a name, tag or rank that
  // cannot be sent); its answer raises ClanResult, ClanMemberInfo,
  // ClanMemberList or ClanMOTD with that cookie's request, whatever order the
  // answers come in. An answer under a cookie no request waits under raises
  // nothing but a Debugger line. A tag is 1 to 4 printable ASCII characters
  // ("SwZ"); ranks are 0 initiate, 1 peon, 2 grunt, 3 shaman, 4 chieftain.
  qint32 RequestClanMembers();
  qint32 RequestClanMOTD();
  // Sets the message of the day (shamans and the chieftain); servers do not answer it.
  bool SetClanMOTD(const QByteArray& Message);
  qint32 InviteToClan(const QByteArray& Username);
  qint32 RemoveClanMember(const QByteArray& Username);
  qint32 SetClanRank(const QByteArray& Username, qint32 Rank);
  qint32 RequestClanMemberInfo(const QByteArray& Tag, const QByteArray& Username);
  // Founding a clan: the users who could join it under Tag, then the
  // invitation to found it sent to some of them.
  qint32 FindClanCandidates(const QByteArray& Tag);
  qint32 InviteClanFounders(const QByteArray& ClanName, const QByteArray& Tag, const QList<QByteArray>& Usernames);
  // Answers an invitation ClanInvitation told of; false when none waits under
  // that number (already answered, or from before the last Connect).
  bool AnswerClanInvitation(qint32 Invitation, bool Accept);

signals:
  void BNLSAuthEvent(bool Success);
  void BNLSConnected();
  void BNLSConnecting();
  void BNLSDisconnected();
  void BNLSError(qint16 ErrorNumber, const QByteArray& Description);
  void BNLSDataError(qint32 Message);
  void BnetConnected();
  void BnetConnecting();
  void BnetDisconnected();
  void BnetError(qint16 ErrorNumber, const QByteArray& Description);
  void RealmConnected();
  void RealmConnecting();
  void RealmDisconnected();
  void RealmError(qint16 ErrorNumber, const QByteArray& Description);
  void Debugger(const QByteArray& Message);
  void PasswordChange(bool Success);
  void LogonEvent(qint32 Message);
  void VersionCheck(qint32 Message);
  void KeyReturn(const QByteArray& KeyName, const QByteArray& KeyValue);
  void AdBanner(const QByteArray& BannerFile, const QByteArray& BannerLink);
  void ChannelList(const QByteArray& ChannelName);
  void UserInChannel(const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                     const QByteArray& Product, bool SimulatedEvent);
  void UserJoins(const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                 const QByteArray& Product, bool SimulatedEvent);
  void UserLeaves(const QByteArray& Username, qint32 flags, bool SimulatedEvent);
  void WhisperFromUser(const QByteArray& Username, qint32 flags, const QByteArray& Message, bool SimulatedEvent);
  void UserTalk(const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping, bool SimulatedEvent);
  void JoinedChannel(const QByteArray& ChannelName, qint32 flags, bool SimulatedEvent);
  void FlagsUpdate(const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                   bool SimulatedEvent);
  void WhisperToUser(const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                     bool SimulatedEvent);
  void ServerInfo(const QByteArray& Message, bool SimulatedEvent);
  void ServerError(const QByteArray& Message, bool SimulatedEvent);
  void UserEmote(const QByteArray& Username, qint32 flags, const QByteArray& Message, bool SimulatedEvent);
  void SomethingUnknown(const QByteArray& UnknownString, bool SimulatedEvent);
  void SimulatedEvent(qint16 PassedControl, const QByteArray& EventType);
  void LoggedOnAs(const QByteArray& Username, const QByteArray& Basename, const QByteArray& Statstring);
  // A logon that ended short of chat, raised once, after the event that told
  // the case. Reason is one of the words of <quorvane/logon_failure.h>.
  void LogonFailed(const QByteArray& Reason, const QByteArray& Description);
  // The number of lines waiting in the send queue changed.
  void SendQueueChanged(qint32 Waiting);
  // A line left the send queue, as sent: each piece of a cut line on its own.
  void QueuedLineSent(const QByteArray& Message);
  // A server sent a frame length no frame can have: its connection is closed,
  // since nothing after it can be trusted, and its Disconnected event follows
  // (during a logon that needed it, LogonFailed UnexpectedReply after that).
  // Description names the server, the frame's ID and the length.
  void InvalidFrame(const QByteArray& Description);
  // Send refused a line: the send queue already holds SendQueueLimit lines
  // (Waiting of them). Nothing of the line was queued.
  void SendQueueFull(const QByteArray& Message, qint32 Waiting);
  // The last piece of the SendChat text with this ticket left the bot.
  void ChatLeft(qint64 Ticket);
  // The SendChat text with this ticket will not leave: refused, cleared by
  // Disconnect or ClearSendQueue, or sent while not connected.
  void ChatDropped(qint64 Ticket);
  // Friends, as the server tells them (see RequestFriendsList). Entry is the
  // friend's place in the list, from 0. Location is a phrase ("offline", "not
  // in chat", "in chat", "in a public game", "in a private game", "in a
  // private game, mutual"), Status the words of the status bits joined by ", "
  // ("mutual", "do not disturb", "away"; empty for none), Product the code
  // shown ("WAR3"; empty when offline), LocationName the channel or game;
  // LocationId and StatusBits are the raw values. FriendsList starts a new
  // list of Count entries, each a FriendListed.
  void FriendsList(qint32 Count);
  void FriendListed(qint32 Entry, const QByteArray& Account, const QByteArray& Location, const QByteArray& Status,
                    const QByteArray& Product, const QByteArray& LocationName, qint32 LocationId, qint32 StatusBits);
  // An entry's new state; Account is empty for an entry beyond the list last told.
  void FriendUpdate(qint32 Entry, const QByteArray& Account, const QByteArray& Location, const QByteArray& Status,
                    const QByteArray& Product, const QByteArray& LocationName, qint32 LocationId, qint32 StatusBits);
  // A friend added at the end of the list.
  void FriendAdded(qint32 Entry, const QByteArray& Account, const QByteArray& Location, const QByteArray& Status,
                   const QByteArray& Product, const QByteArray& LocationName, qint32 LocationId, qint32 StatusBits);
  // A friend taken off the list; the entries after it move up by one.
  void FriendRemoved(qint32 Entry, const QByteArray& Account);
  // A friend moved from OldEntry to NewEntry; those between shift by one.
  void FriendMoved(qint32 OldEntry, qint32 NewEntry, const QByteArray& Account);
  // The clan the account is in and its rank there, told at logon.
  void ClanInfo(const QByteArray& Tag, qint32 Rank, const QByteArray& RankWord);
  // The clan's members (answering RequestClanMembers): Count ClanMember events follow.
  void ClanMemberList(qint32 Cookie, qint32 Count);
  // A member: rank and its word, Status 0 offline or 1 online with its word,
  // and where the member is (a channel or game; may be empty).
  void ClanMember(const QByteArray& Username, qint32 Rank, const QByteArray& RankWord, qint32 Status,
                  const QByteArray& StatusWord, const QByteArray& Location);
  // A member's rank, status or location changed (or a new member joined).
  void ClanMemberUpdate(const QByteArray& Username, qint32 Rank, const QByteArray& RankWord, qint32 Status,
                        const QByteArray& StatusWord, const QByteArray& Location);
  void ClanMemberRemoved(const QByteArray& Username);
  // The account's own rank was changed by ChangedBy.
  void ClanRankChanged(qint32 OldRank, qint32 NewRank, const QByteArray& RankWord, const QByteArray& ChangedBy);
  // The message of the day (answering RequestClanMOTD).
  void ClanMOTD(qint32 Cookie, const QByteArray& Message);
  // An invitation to join a clan, or with Founding to found it together with
  // the users Invited; answered through AnswerClanInvitation(Invitation, ...).
  void ClanInvitation(qint32 Invitation, const QByteArray& Tag, const QByteArray& ClanName, const QByteArray& Inviter,
                      bool Founding, const QList<QByteArray>& Invited);
  // The answer to a clan request: Request names it ("FindCandidates",
  // "InviteFounders", "Invite", "Remove", "Rank"), Subject is the tag, clan
  // name or user it was about; Word is the result as a word to switch on
  // ("Success", "Declined", "NotAuthorized", ... in quorvane/src/bnet/clan_results.cpp)
  // and Description a sentence. Names: the candidates found, or the users
  // who could not be invited to found the clan; empty otherwise.
  void ClanResult(qint32 Cookie, const QByteArray& Request, const QByteArray& Subject, qint32 Result,
                  const QByteArray& Word, const QByteArray& Description, const QList<QByteArray>& Names);
  // What the server knows of a member (RequestClanMemberInfo); Joined as
  // "YYYY-MM-DD HH:MM:SS" UTC. After a refusal only the result is given.
  void ClanMemberInfo(qint32 Cookie, const QByteArray& Username, qint32 Result, const QByteArray& Word,
                      const QByteArray& Description, const QByteArray& ClanName, qint32 Rank,
                      const QByteArray& RankWord, const QByteArray& Joined);

private:
  friend class QuorvanePrivate;
  std::unique_ptr<QuorvanePrivate> d;
};
