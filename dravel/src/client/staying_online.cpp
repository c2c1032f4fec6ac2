// SPDX-License-Identifier: GPL-3.0-or-later
// Staying online: the send queue as the window shows it (the echo of a line
// when it leaves, "(N waiting)" in the input line), the reconnection helper
// that "Reconnect on Disc" attaches, with a line for each try and for giving
// up, and the logon pacer every logon goes through, with a line for a wait.

#include "client/colours.h"
#include "client/event_presenter.h"
#include "client/mainfrm.h"
#include "settings/text_decoding.h"
#include "tools/display_text.h"

#include <quorvane/quorvane.h>
#include <quorvane/logon_pacer.h>
#include <quorvane/reconnector.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace dravel {

using namespace colours;

quorvane::Reconnector* Mainfrm::reconnectorOf(qint16 bot) const {
  if (bot < 1 || bot > conn.size()) return nullptr;
  return conn[bot - 1]->findChild<quorvane::Reconnector*>(QString(), Qt::FindDirectChildrenOnly);
}

void Mainfrm::createLogonPacer() {
  // A child of the window: it outlives the components, which go first.
  logonPacer = new quorvane::LogonPacer(this);
  connect(logonPacer, &quorvane::LogonPacer::LogonWaiting, this, [this](Quorvane* component, qint32 seconds) {
    const qsizetype index = conn.indexOf(component);
    if (index >= 0) presenter->LogonWaiting(int(index), seconds);
  });
}

void Mainfrm::useReconnector(qint16 bot, bool on) {
  quorvane::Reconnector* reconnector = reconnectorOf(bot);
  if (on && !reconnector) {
    reconnector = new quorvane::Reconnector(conn[bot - 1]);
    reconnector->setLogonPacer(logonPacer);
    presenter->attachReconnector(*reconnector, bot - 1);
  } else if (!on) {
    delete reconnector;
  }
}

// Connect on a bot that is online ends its session for a new logon: said in
// its view, and its channel and users, which belong to the old session, go.
void Mainfrm::endSessionForReconnect(qint16 n) {
  recordLine(n, wholeLine(Ochre, tr("Reconnecting: the session online now ends and a new logon begins.")));
  Bots[n].channel = QStringLiteral("Disconnected");
  Bots[n].ClearUserList();
  Bots[n].connected = false;
  stopAntiIdle(n);
  if (!isViewed(n)) return;
  lstusers->clear();
  txtchan->setText(tr("Disconnected"));
}

void Mainfrm::showWaiting() {
  if (!lblwaiting) {
    lblwaiting = new QLabel(txtsend);
    lblwaiting->setObjectName(QStringLiteral("lblwaiting"));
    lblwaiting->setFont(txtsend->font());
    // Its own colour: the input line's style sheet leaves the palette's
    // placeholder role black, on the black box.
    lblwaiting->setStyleSheet(QStringLiteral("color: rgb(170, 170, 170); background: transparent;"));
    auto* layout = new QHBoxLayout(txtsend);
    layout->setContentsMargins(0, 0, 6, 0);
    layout->addStretch();
    layout->addWidget(lblwaiting);
  }
  const qint32 waiting = CurrentBot >= 1 && CurrentBot < Bots.size() ? Bots[CurrentBot].waiting : 0;
  lblwaiting->setText(tr("(%1 waiting)").arg(waiting));
  lblwaiting->setVisible(waiting > 0);
  // Typed text stops short of the label.
  txtsend->setTextMargins(0, 0, waiting > 0 ? lblwaiting->sizeHint().width() + 8 : 0, 0);
}

void EventPresenter::attachStayingOnline(Quorvane& c, int i) {
  QObject::connect(&c, &Quorvane::SendQueueChanged, &w, [this, i](qint32 waiting) { SendQueueChanged(i, waiting); });
  QObject::connect(&c, &Quorvane::QueuedLineSent, &w, [this, i](const QByteArray& line) { QueuedLineSent(i, line); });
  QObject::connect(&c, &Quorvane::SendQueueFull, &w,
                   [this, i](const QByteArray& line, qint32 waiting) { SendQueueFull(i, line, waiting); });
}

void EventPresenter::attachReconnector(quorvane::Reconnector& r, int i) {
  QObject::connect(&r, &quorvane::Reconnector::ReconnectScheduled, &w,
                   [this, i](qint32 seconds, const QByteArray&) { ReconnectScheduled(i, seconds); });
  QObject::connect(&r, &quorvane::Reconnector::GaveUp, &w,
                   [this, i](const QByteArray& reason, const QByteArray& text) { GaveUp(i, reason, text); });
}

void EventPresenter::SendQueueChanged(int Index, qint32 Waiting) {
  const qint16 n = botOf(Index);
  w.Bots[n].waiting = Waiting;
  if (w.isViewed(n)) w.showWaiting();
}

void EventPresenter::QueuedLineSent(int Index, const QByteArray& Message) {
  // Slash commands are not echoed, as when they are typed.
  if (Message.startsWith('/')) return;
  const qint16 n = botOf(Index);
  record(n, {{SteelBlue, shownText(w.ownChatName(n))},
             {White, QStringLiteral(": ") + shownText(decodeText(Message)) + QLatin1String(kLineEnd)}});
}

// One line per refused line, with its text, so nothing typed is lost from sight.
void EventPresenter::SendQueueFull(int Index, const QByteArray& Message, qint32 Waiting) {
  record(botOf(Index), wholeLine(Red, tr("Not sent, the send queue has no room (%1 lines waiting): %2")
                                          .arg(QString::number(Waiting), decodeText(Message))));
}

void EventPresenter::ReconnectScheduled(int Index, qint32 Seconds) {
  const quorvane::Reconnector* r = w.reconnectorOf(botOf(Index));
  const qint32 next = r ? r->Tries() + 1 : 1;
  record(botOf(Index), wholeLine(Ochre, tr("Reconnecting in %1 seconds (try %2)...").arg(Seconds).arg(next)));
}

void EventPresenter::LogonWaiting(int Index, qint32 Seconds) {
  record(botOf(Index), wholeLine(Ochre, tr("Waiting %1 s for the server's logon spacing...").arg(Seconds)));
}

void EventPresenter::GaveUp(int Index, const QByteArray& Reason, const QByteArray& Description) {
  // After a failed logon, whose lines have told why, only what the bot does next.
  const auto notes = logonNotes.constFind(botOf(Index));
  if (notes != logonNotes.cend() && !Description.isEmpty() && notes->failure == Description) {
    record(botOf(Index), notReconnecting());
    return;
  }
  const QString why = Description.isEmpty() ? decodeText(Reason) : decodeText(Description);
  record(botOf(Index), wholeLine(Red, tr("Not reconnecting: %1").arg(shownText(why))));
}

}  // namespace dravel
