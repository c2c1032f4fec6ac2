// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client/channel_user.h"
#include "client/chat_line.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>

class Quorvane;
namespace quorvane {
class Reconnector;
}

namespace dravel {

class Mainfrm;

// Turns every component's events into changes of its bot's data and history
// and, for the viewed bot, of the window. Each handler gets the index of the
// component that raised the event; bot n is served by component n-1.
class EventPresenter {
  Q_DECLARE_TR_FUNCTIONS(EventPresenter)

public:
  explicit EventPresenter(Mainfrm& window);

  // Routes the events of component `index` to the handlers below.
  void attach(Quorvane& component, int index);

  // Connection and log-on.
  void BNLSConnecting(int Index);
  void BNLSConnected(int Index);
  void BNLSDisconnected(int Index);
  void BNLSError(int Index, qint16 ErrorNumber, const QByteArray& Description);
  void BNLSAuthEvent(int Index, bool Success);
  void BnetConnecting(int Index);
  void BnetConnected(int Index);
  void BnetDisconnected(int Index);
  void BnetError(int Index, qint16 ErrorNumber, const QByteArray& Description);
  void PasswordChange(int Index, bool Success);
  void LogonEvent(int Index, qint32 Message);
  void VersionCheck(int Index, qint32 Message);
  void LoggedOnAs(int Index, const QByteArray& Username, const QByteArray& Basename, const QByteArray& Statstring);
  void LogonFailed(int Index, const QByteArray& Reason, const QByteArray& Description);

  // Channel and users.
  void JoinedChannel(int Index, const QByteArray& ChannelName, qint32 flags);
  void UserInChannel(int Index, const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                     const QByteArray& Product);
  void UserJoins(int Index, const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping,
                 const QByteArray& Product);
  void UserLeaves(int Index, const QByteArray& Username);
  void FlagsUpdate(int Index, const QByteArray& Username, qint32 flags, const QByteArray& Message);

  // Chat lines.
  void UserTalk(int Index, const QByteArray& Username, const QByteArray& Message);
  void UserEmote(int Index, const QByteArray& Username, const QByteArray& Message);
  void WhisperFromUser(int Index, const QByteArray& Username, const QByteArray& Message);
  void WhisperToUser(int Index, const QByteArray& Username, const QByteArray& Message);
  void ServerInfo(int Index, const QByteArray& Message);
  void ServerError(int Index, const QByteArray& Message);
  void SomethingUnknown(int Index, const QByteArray& UnknownString);

  // Staying online: the send queue's count and the lines as they leave; the
  // reconnection helper's tries.
  void attachReconnector(quorvane::Reconnector& reconnector, int index);
  void SendQueueChanged(int Index, qint32 Waiting);
  void QueuedLineSent(int Index, const QByteArray& Message);
  void SendQueueFull(int Index, const QByteArray& Message, qint32 Waiting);
  void ReconnectScheduled(int Index, qint32 Seconds);
  void LogonWaiting(int Index, qint32 Seconds);
  void GaveUp(int Index, const QByteArray& Reason, const QByteArray& Description);

private:
  // Records the timestamp entry and the line in the bot's history and, for
  // the viewed bot, writes both into the chat view.
  void record(qint16 bot, const ChatLine& line);
  void recordInHistory(qint16 bot, const ChatLine& line);
  // A step that passed or failed; a failure disconnects the bot's component.
  void recordOutcome(int Index, bool Success, const ChatLine& passed, const ChatLine& failed);
  void show(qint16 bot, const ChatLine& line);
  static qint16 botOf(int Index) { return qint16(Index + 1); }
  void addListedUser(const ChannelUser& user);
  void userArrives(int Index, const QString& name, qint32 flags, const QByteArray& Product, const QString& product,
                   qint32 Ping, const QString& notice);
  // The user as shown (keeper::ShownName): onDiablo from the event's product,
  // else from how the bot lists the user.
  QString userName(qint16 bot, const QByteArray& Username, bool onDiablo = false) const;
  void connectionLost(qint16 bot, const ChatLine& line);
  void attachStayingOnline(Quorvane& component, int index);

  // What the lines of a bot's current logon have told of its failure (the
  // reason words they cover) and the logon's own sentence, so that a failure
  // is told once and giving up after it only says what the bot does next.
  struct LogonNotes {
    QSet<QByteArray> said;
    QByteArray failure;
  };
  QHash<qint16, LogonNotes> logonNotes;
  void said(int Index, const char* reason);
  static ChatLine notReconnecting();

  Mainfrm& w;
};

}  // namespace dravel
