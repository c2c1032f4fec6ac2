// SPDX-License-Identifier: GPL-3.0-or-later
// The input line: sending and echoing chat, the client's own slash commands,
// the profile dialog they open, and the typing aids (history, name completion).
// Also the chat view's links, which open in the desktop's browser.

#include "client/bot_keepers.h"
#include "client/chat_view.h"
#include "client/colours.h"
#include "client/mainfrm.h"
#include "tools/background_work.h"
#include "tools/display_text.h"
#include "tools/local_commands.h"
#include "tools/profilefrm.h"

#include <quorvane/quorvane.h>

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextEdit>
#include <QUrl>

namespace dravel {

namespace {

const QList<QByteArray> kProfileKeys = {QByteArrayLiteral("profile\\sex"), QByteArrayLiteral("profile\\location"),
                                        QByteArrayLiteral("profile\\description")};

}  // namespace

// A pasted block goes out as one chat line per line of it, each as if typed:
// no chat line carries a line break. Blank lines of a block are left out; a
// single empty line is still sent.
QStringList Mainfrm::typedLines(const QString& text) {
  static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\r\\n\\x{2028}\\x{2029}]"));
  QStringList lines = text.split(lineBreak);
  if (lines.size() > 1) lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
  return lines;
}

void Mainfrm::txtsend_Enter() {
  const QString text = txtsend->text();
  txtsend->clear();
  if (CurrentBot < 1) return;
  for (const QString& line : typedLines(text)) sendTypedLine(CurrentBot, line);
}

void Mainfrm::sendTypedLine(qint16 n, const QString& line) {
  inputHistory[n].add(line);
  if (keepers_->ownerLine(n, line)) return;  // a command for the bot's keeper, not for the server
  if (line.startsWith(QLatin1Char('/'))) {
    if (!RunLocalCommand(line.mid(1))) conn[n - 1]->Send(line.toUtf8());
    return;
  }
  conn[n - 1]->Send(line.toUtf8());
  // A queued line is echoed when it leaves (EventPresenter::QueuedLineSent).
  if (conn[n - 1]->SendQueue()) return;
  const ChatLine echo = {{colours::SteelBlue, shownText(ownChatName(n))},
                         {colours::White, QStringLiteral(": ") + shownText(line) + QLatin1String(kLineEnd)}};
  keepInHistory(n, TimestampEntry());
  keepInHistory(n, echo);
  AddTimestamp();
  AddChat(echo);
}

bool Mainfrm::RunLocalCommand(const QString& text) {
  // The result is a line of the bot that asked, wherever the view is by then.
  const qint16 n = CurrentBot;
  const LocalCommandContext context{
      [this, n](const QString& output) { recordLine(n, wholeLine(colours::SteelBlue, output)); },
      [this](const QString& account) { requestProfile(account); },
      [this](std::function<void()> work, std::function<void()> done) {
        runInBackground(this, std::move(work), std::move(done));
      }};
  return dravel::RunLocalCommand(text, context);
}

void Mainfrm::requestProfile(const QString& account) {
  ProfileUser = account;
  if (ProfileForm && !ProfileForm->isVisible()) {
    ProfileForm->deleteLater();  // never answered, and no answer will reach it now
  }
  ProfileForm = new profilefrm(this);
  ProfileForm->setWindowFlag(Qt::Window);
  connect(ProfileForm, &profilefrm::WriteKey, this,
          [this](qint16 BotID, const QString& account, const QString& KeyName, const QString& KeyValue) {
            if (BotID >= 0 && BotID < conn.size())
              conn[BotID]->WriteKey(account.toUtf8(), {KeyName.toUtf8(), KeyValue.toUtf8()});
          });
  conn[CurrentBot - 1]->RequestKey(account.toUtf8(), kProfileKeys);
}

void Mainfrm::KeyReturn(int Index, const QString& KeyName, const QString& KeyValue) {
  const qint16 n = qint16(Index + 1);
  if (ProfileForm && n < Bots.size())
    ProfileForm->KeyReturn(KeyName, KeyValue, ProfileUser, Bots[n].MyName, qint16(Index));
}

void Mainfrm::setLinkOpener(std::function<void(const QUrl&)> opener) { openLink = std::move(opener); }

bool Mainfrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtsend && event->type() == QEvent::KeyPress) {
    return txtsend_KeyPress(static_cast<QKeyEvent*>(event)->key());
  }
  if (watched == RTBc->viewport()) {
    return RTBc_Mouse(event);
  }
  return QWidget::eventFilter(watched, event);
}

bool Mainfrm::txtsend_KeyPress(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: txtsend_Enter(); return true;
    case Qt::Key_Up:
      if (const auto line = inputHistory[CurrentBot].older(txtsend->text())) txtsend->setText(*line);
      return true;
    case Qt::Key_Down:
      if (const auto line = inputHistory[CurrentBot].newer()) txtsend->setText(*line);
      return true;
    case Qt::Key_Tab: {
      QStringList names;
      for (int row = 0; row < lstusers->count(); ++row) names.append(lstusers->item(row)->text());
      if (const auto done = completion.complete(txtsend->text(), txtsend->cursorPosition(), names)) {
        txtsend->setText(done->text);
        txtsend->setCursorPosition(int(done->cursor));
      }
      return true;  // Tab never leaves the input line
    }
    default: return false;
  }
}

bool Mainfrm::RTBc_Mouse(QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease) return false;
  chat_view::settle(*RTBc);  // a line may have come in since the view was last drawn
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton || RTBc->textCursor().hasSelection()) return false;
  const QUrl url(RTBc->anchorAt(mouse->position().toPoint()), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https")) return false;
  if (openLink) {
    openLink(url);
  } else {
    QDesktopServices::openUrl(url);
  }
  return false;
}

}  // namespace dravel
