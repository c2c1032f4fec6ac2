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

private:
  friend class QuorvanePrivate;
  std::unique_ptr<QuorvanePrivate> d;
};
