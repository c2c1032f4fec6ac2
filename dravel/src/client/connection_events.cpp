// The connection and log-on events: their lines, and the few that make the
// client act on the component (disconnect it, start the anti-idle timer).

#include "client/colours.h"
#include "client/event_presenter.h"
#include "client/mainfrm.h"
#include "settings/text_decoding.h"
#include "tools/display_text.h"

#include <quorvane/quorvane.h>

#include <QListWidget>
#include <QLineEdit>

namespace dravel {

using namespace colours;

void EventPresenter::BNLSConnecting(int Index) {
  record(botOf(Index), wholeLine(SteelBlue, QStringLiteral("Establishing connection to Battle.Net Logon Server...")));
}

void EventPresenter::BNLSConnected(int Index) {
  record(botOf(Index), wholeLine(SageGreen, QStringLiteral("Successfully connected to Battle.Net Logon Server!")));
}

void EventPresenter::BNLSDisconnected(int Index) {
  record(botOf(Index), wholeLine(Rose, QStringLiteral("Disconnected from Battle.Net Logon Server.")));
}

void EventPresenter::BNLSError(int Index, qint16 ErrorNumber, const QByteArray& Description) {
  record(botOf(Index),
         wholeLine(Rose, QStringLiteral("BNLS Error #%1:").arg(ErrorNumber) + shownText(decodeText(Description))));
}

void EventPresenter::BNLSAuthEvent(int Index, bool Success) {
  recordOutcome(Index, Success, wholeLine(SageGreen, QStringLiteral("BNLS Authorization passed successfully!")),
                wholeLine(Red, QStringLiteral("BNLS Authorization failed!")));
}

void EventPresenter::BnetConnecting(int Index) {
  record(botOf(Index), {{SteelBlue, QStringLiteral("Establishing connection to ")},
                        {White, decodeText(w.conn[Index]->Server())},
                        {Cyan, QStringLiteral("...\r\n")}});
}

void EventPresenter::BnetConnected(int Index) {
  record(botOf(Index), wholeLine(SageGreen, QStringLiteral("Successfully connected to Battle.Net!")));
}

void EventPresenter::PasswordChange(int Index, bool Success) {
  recordOutcome(Index, Success, wholeLine(BrightGreen, QStringLiteral("Password changed successfully!")),
                wholeLine(Red, QStringLiteral("Password change failed.")));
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
      {Rose, "Attempt to log on failed, account doesn't exist!"},
      {Red, "Attempt to log on failed, bad password!"},
      {SageGreen, "Logged on successfully!"},
      {Magenta, "Attempting to create account..."},
      {SageGreen, "Account created successfully!"},
  };
  if (Message < 0 || Message >= qint32(std::size(outcomes))) return;
  const Outcome& o = outcomes[Message];
  record(botOf(Index), wholeLine(o.colour, QString::fromLatin1(o.text)));
}

void EventPresenter::VersionCheck(int Index, qint32 Message) {
  static const char* const verdicts[] = {
      "Version check and CD-Key check passed.",
      "Version check failed -- bad version.",
      "CD-Key check failed -- invalid key.",
      "Version check failed -- updated hashes needed.",
      "CD-Key check failed -- key is for a different product.",
      "CD-Key check failed -- key is banned from Battle.Net.",
      "CD-Key check failed -- key is already in use.",
  };
  if (Message < 0 || Message >= qint32(std::size(verdicts))) return;
  const bool passed = Message == 0;
  record(botOf(Index), wholeLine(passed ? SageGreen : Red, QString::fromLatin1(verdicts[Message])));
  if (!passed) w.conn[Index]->Disconnect();
}

void EventPresenter::LoggedOnAs(int Index, const QByteArray& Username, const QByteArray& Statstring) {
  const qint16 n = botOf(Index);
  BotData& bot = w.Bots[n];
  bot.MyName = decodeText(Username);
  bot.Product = decodeText(Statstring.left(4));
  bot.connected = true;
  if (!w.Settings[n].AntiIdle.isEmpty()) w.startAntiIdle(n);
  if (w.isViewed(n)) w.updateWindowTitle();
}

// Why the logon ended short of chat, in the component's own sentence.
void EventPresenter::LogonFailed(int Index, const QByteArray& Description) {
  record(botOf(Index), wholeLine(Red, shownText(decodeText(Description))));
}

void EventPresenter::connectionLost(qint16 bot, const ChatLine& lost) {
  recordInHistory(bot, lost);
  BotData& data = w.Bots[bot];
  data.channel = QStringLiteral("Disconnected");
  data.ClearUserList();
  data.connected = false;
  w.stopAntiIdle(bot);
  if (!w.isViewed(bot)) return;
  w.lstusers->clear();
  w.txtchan->setText(QStringLiteral("Disconnected"));
  show(bot, lost);
}

void EventPresenter::BnetDisconnected(int Index) {
  connectionLost(botOf(Index), {{Red, QStringLiteral("Disconnected from ")},
                                {White, decodeText(w.conn[Index]->Server())},
                                {Red, QStringLiteral(".\r\n")}});
}

void EventPresenter::BnetError(int Index, qint16 ErrorNumber, const QByteArray& Description) {
  connectionLost(botOf(Index), {{Red, QStringLiteral("Battle.Net Error #")},
                                {White, QString::number(ErrorNumber)},
                                {Red, QStringLiteral(":")},
                                {White, shownText(decodeText(Description)) + QLatin1String(kLineEnd)}});
  // A bot that reconnects keeps its sockets for the helper to close, and its
  // waiting lines, which the component's Disconnect would drop.
  if (!w.reconnectorOf(botOf(Index))) w.conn[Index]->Disconnect();
}

}  // namespace dravel
