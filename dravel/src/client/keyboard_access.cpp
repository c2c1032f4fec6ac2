// SPDX-License-Identifier: GPL-3.0-or-later
// Every action by keyboard and by screen reader: the names assistive
// technology says for the window's controls, the Tab order, the window's
// shortcuts, and the new chat lines said to screen readers when the viewed
// bot's "Announce New Lines" is on.
//
// Tab goes along the captions, then the chat view, the channel box, the tabs
// of the user lists, the list shown (and the clan's message of the day
// button), and ends in the input line, where Tab completes names (Shift+Tab
// leaves it). Ctrl+1 to Ctrl+9 view that bot, Ctrl+Tab and Ctrl+Shift+Tab the
// next and the one before, Ctrl+U opens Users, Ctrl+L goes to the input line.

#include "client/label_button.h"
#include "client/mainfrm.h"
#include "client/social_tabs.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>

namespace dravel {

namespace {

QAction* shortcut(QWidget& window, const QString& name, const QList<QKeySequence>& keys) {
  auto* action = new QAction(&window);
  action->setObjectName(name);
  action->setShortcuts(keys);
  window.addAction(action);
  return action;
}

}  // namespace

void Mainfrm::createKeyboardAccess() {
  RTBc->setAccessibleName(tr("Chat"));
  RTBc->setAccessibleDescription(tr("The viewed bot's chat, the newest line last"));
  RTBc->setFocusPolicy(Qt::StrongFocus);
  txtchan->setAccessibleName(tr("Channel"));
  txtchan->setAccessibleDescription(tr("The viewed bot's channel and how many users are in it"));
  lstusers->setAccessibleName(tr("Users in the channel"));
  lstusers->setAccessibleDescription(tr("Operators first; the context menu acts on a user"));
  txtsend->setAccessibleName(tr("Chat input"));
  txtsend->setAccessibleDescription(tr("Enter sends the line; Tab completes a user's name"));

  QList<QWidget*> order;
  for (LabelButton* caption : captionRow()) order.append(caption);
  const SocialTabs& lists = *social_;
  order << lblmore << RTBc << txtchan << lists.tabusers << lstusers << lists.lstfriends << lists.cmdmotd
        << lists.lstclan << txtsend;
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
  txtsend->setFocus();

  for (int bot = 1; bot <= 9; ++bot) {
    QAction* view = shortcut(*this, QStringLiteral("actbot%1").arg(bot),
                             {QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_0 + bot)))});
    connect(view, &QAction::triggered, this, [this, bot] { mnucb1_Click(qint16(bot)); });
  }
  connect(shortcut(*this, QStringLiteral("actnextbot"), {QKeySequence(Qt::CTRL | Qt::Key_Tab)}), &QAction::triggered,
          this, [this] { showNextBot(1); });
  connect(shortcut(
              *this, QStringLiteral("actprevbot"),
              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)}),
          &QAction::triggered, this, [this] { showNextBot(-1); });
  connect(shortcut(*this, QStringLiteral("actusers"), {QKeySequence(Qt::CTRL | Qt::Key_U)}), &QAction::triggered, this,
          &Mainfrm::lblusers_Click);
  connect(shortcut(*this, QStringLiteral("actinput"), {QKeySequence(Qt::CTRL | Qt::Key_L)}), &QAction::triggered, this,
          [this] { txtsend->setFocus(Qt::ShortcutFocusReason); });
}

void Mainfrm::showNextBot(int step) {
  if (BotCount < 2) return;
  const int next = (CurrentBot - 1 + step + BotCount) % BotCount + 1;
  mnucb1_Click(qint16(next));
}

void Mainfrm::setAnnouncer(std::function<void(const QString&)> announcer) { announce = std::move(announcer); }

void Mainfrm::announceLine(const ChatLine& line) {
  if (CurrentBot < 1 || CurrentBot >= Settings.size() || !Settings[CurrentBot].AnnounceLines) return;
  QString text;
  for (const ChatRun& run : line) text += run.text;
  text = text.trimmed();  // the line break
  if (text.isEmpty()) return;
  if (announce) {
    announce(text);
    return;
  }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(RTBc, text);
  event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
#else
  // Before Qt 6.8 no announcement: the line is reported as text the chat view
  // gained at its end, which screen readers speak in their own time.
  QAccessibleTextInsertEvent event(RTBc, RTBc->document()->characterCount() - 1, text);
#endif
  QAccessible::updateAccessibility(&event);
}

}  // namespace dravel
