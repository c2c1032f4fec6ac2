// SPDX-License-Identifier: GPL-3.0-or-later
// The connection and log-on events: their lines, and the few that make the
// client act on the component (disconnect it, start the anti-idle timer).

#include "client/colours.h"
#include "client/event_presenter.h"
#include "client/mainfrm.h"
#include "settings/text_decoding.h"
#include "tools/display_text.h"

#include <quorvane/logon_failure.h>
#include <quorvane/quorvane.h>

#include <QListWidget>
#include <QLineEdit>

namespace dravel {

using namespace colours;

void EventPresenter::BNLSConnecting(int Index) {
  logonNotes.remove(botOf(Index));  // a new logon: nothing said about it yet
  record(botOf(Index), wholeLine(SteelBlue, tr("Establishing connection to Battle.Net Logon Server...")));
}

void EventPresenter::BNLSConnected(int Index) {
  record(botOf(Index), wholeLine(SageGreen, tr("Successfully connected to Battle.Net Logon Server!")));
}

// Once the bot is in chat it needs BNLS no more, and a BNLS server closes an
// idle connection as a matter of course: nothing to tell, nothing to mark.
void EventPresenter::BNLSDisconnected(int Index) {
  if (w.Bots[botOf(Index)].connected) return;
  said(Index, quorvane::logon_failure::BNLSClosed);
  record(botOf(Index), wholeLine(Rose, tr("Disconnected from Battle.Net Logon Server.")));
}

void EventPresenter::BNLSError(int Index, qint16 ErrorNumber, const QByteArray& Description) {
  if (w.Bots[botOf(Index)].connected) return;
  said(Index, quorvane::logon_failure::BNLSClosed);
  record(
      botOf(Index),
      wholeLine(Rose, tr("BNLS Error #%1:%2").arg(QString::number(ErrorNumber), shownText(decodeText(Description)))));
}

void EventPresenter::BNLSAuthEvent(int Index, bool Success) {
  if (!Success) said(Index, quorvane::logon_failure::BNLSAuthorization);
  recordOutcome(Index, Success, wholeLine(SageGreen, tr("BNLS Authorization passed successfully!")),
                wholeLine(Red, tr("BNLS Authorization failed!")));
}

void EventPresenter::BnetConnecting(int Index) {
  record(botOf(Index), sentenceLine(SteelBlue, tr("Establishing connection to %1..."),
                                    {{White, decodeText(w.conn[Index]->Server())}}, Cyan));
}

void EventPresenter::BnetConnected(int Index) {
  record(botOf(Index), wholeLine(SageGreen, tr("Successfully connected to Battle.Net!")));
}

void EventPresenter::PasswordChange(int Index, bool Success) {
  if (!Success) said(Index, quorvane::logon_failure::PasswordChangeRefused);
  recordOutcome(Index, Success, wholeLine(BrightGreen, tr("Password changed successfully!")),
                wholeLine(Red, tr("Password change failed.")));
}

void EventPresenter::recordOutcome(int Index, bool Success, const ChatLine& passed, const ChatLine& failed) {
  record(botOf(Index), Success ? passed : failed);
  if (!Success) w.conn[Index]->Disconnect();
}

void EventPresenter::LogonEvent(int Index, qint32 Message) {
  struct Outcome {
    Colour colour;
    const char* text;
  };
  static const Outcome outcomes[] = {
      {Rose, QT_TR_NOOP("Attempt to log on failed, account doesn't exist!")},
      {Red, QT_TR_NOOP("Attempt to log on failed, bad password!")},
      {SageGreen, QT_TR_NOOP("Logged on successfully!")},
      {Magenta, QT_TR_NOOP("Attempting to create account...")},
      {SageGreen, QT_TR_NOOP("Account created successfully!")},
  };
  if (Message < 0 || Message >= qint32(std::size(outcomes))) return;
  if (Message == 0) said(Index, quorvane::logon_failure::AccountMissing);
  if (Message == 1) said(Index, quorvane::logon_failure::WrongPassword);
  const Outcome& o = outcomes[Message];
  record(botOf(Index), wholeLine(o.colour, tr(o.text)));
}

void EventPresenter::VersionCheck(int Index, qint32 Message) {
  static const char* const verdicts[] = {
      QT_TR_NOOP("Version check and CD-Key check passed."),
      QT_TR_NOOP("Version check failed -- bad version."),
      QT_TR_NOOP("CD-Key check failed -- invalid key."),
      QT_TR_NOOP("Version check failed -- updated hashes needed."),
      QT_TR_NOOP("CD-Key check failed -- key is for a different product."),
      QT_TR_NOOP("CD-Key check failed -- key is banned from Battle.Net."),
      QT_TR_NOOP("CD-Key check failed -- key is already in use."),
  };
  // The failure each verdict tells. A key in use is told again by the logon's
  // own sentence, which names who holds it.
  static const char* const failures[] = {
      nullptr,
      quorvane::logon_failure::VersionInvalid,
      quorvane::logon_failure::CDKeyInvalid,
      quorvane::logon_failure::VersionOld,
      quorvane::logon_failure::CDKeyWrongProduct,
      quorvane::logon_failure::CDKeyBanned,
      nullptr,
  };
  if (Message < 0 || Message >= qint32(std::size(verdicts))) return;
  if (failures[Message]) said(Index, failures[Message]);
  const bool passed = Message == 0;
  record(botOf(Index), wholeLine(passed ? SageGreen : Red, tr(verdicts[Message])));
  if (!passed) w.conn[Index]->Disconnect();
}

void EventPresenter::LoggedOnAs(int Index, const QByteArray& Username, const QByteArray& Basename,
                                const QByteArray& Statstring) {
  const qint16 n = botOf(Index);
  BotData& bot = w.Bots[n];
  bot.MyName = decodeText(Username);
  bot.Account = decodeText(Basename);
  bot.Product = decodeText(Statstring.left(4));
  bot.connected = true;
  if (!w.Settings[n].AntiIdle.isEmpty()) w.startAntiIdle(n);
  if (w.isViewed(n)) w.updateWindowTitle();
}

// Why the logon ended short of chat, in the component's own sentence, unless
// a line of this logon has told it already: a failure is told once.
// Then what the bot does next: without the reconnection helper, nothing (the
// helper says so itself, or when it tries again).
void EventPresenter::LogonFailed(int Index, const QByteArray& Reason, const QByteArray& Description) {
  const qint16 n = botOf(Index);
  LogonNotes& notes = logonNotes[n];
  notes.failure = Description;
  if (!notes.said.contains(Reason)) record(n, wholeLine(Red, shownText(decodeText(Description))));
  if (!w.reconnectorOf(n)) record(n, notReconnecting());
}

ChatLine EventPresenter::notReconnecting() {
  return wholeLine(Ochre, tr("Not reconnecting: click Connect to try again."));
}

void EventPresenter::said(int Index, const char* reason) { logonNotes[botOf(Index)].said.insert(reason); }

void EventPresenter::connectionLost(qint16 bot, const ChatLine& lost) {
  recordInHistory(bot, lost);
  BotData& data = w.Bots[bot];
  data.channel = QStringLiteral("Disconnected");
  data.ClearUserList();
  data.connected = false;
  w.stopAntiIdle(bot);
  if (!w.isViewed(bot)) return;
  w.lstusers->clear();
  w.txtchan->setText(Mainfrm::tr("Disconnected"));
  show(bot, lost);
}

void EventPresenter::BnetDisconnected(int Index) {
  said(Index, quorvane::logon_failure::ServerClosed);
  connectionLost(botOf(Index),
                 sentenceLine(Red, tr("Disconnected from %1."), {{White, decodeText(w.conn[Index]->Server())}}));
}

void EventPresenter::BnetError(int Index, qint16 ErrorNumber, const QByteArray& Description) {
  said(Index, quorvane::logon_failure::SocketError);
  connectionLost(
      botOf(Index),
      sentenceLine(Red, tr("Battle.Net Error #%1:%2"),
                   {{White, QString::number(ErrorNumber)}, {White, shownText(decodeText(Description))}}, White));
  // A bot that reconnects keeps its sockets for the helper to close, and its
  // waiting lines, which the component's Disconnect would drop.
  if (!w.reconnectorOf(botOf(Index))) w.conn[Index]->Disconnect();
}

}  // namespace dravel
