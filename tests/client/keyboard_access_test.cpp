// SPDX-License-Identifier: GPL-3.0-or-later
// Every action by keyboard and by screen reader: the captions as buttons
// (mnemonics, Enter and Space, their accessible names and press action), the
// Tab order, the window's shortcuts, the ">>" menu of a narrow window, the
// user list's spoken rows, the dialogs' named fields and the announcement of
// new lines. The same under a real accessibility bus: a11y/walk_window.py.

#include "client/label_button.h"
#include "client/social_tabs.h"
#include "client/users_dialog.h"
#include "client_fixture.h"
#include "kit/wait.h"
#include "config/optionsfrm.h"
#include "tools/profilefrm.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include <functional>

using namespace dravel;
using namespace clientkit;

namespace {

// The fixture opens the window and waits until it is active, so the keys the tests send reach its
// widgets. chat returns the view's whole text as one string.
struct KeyboardAccess : ClientTest {
  void openActive() {
    open();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  }
  QString chat() const { return w->RTBc->toPlainText(); }
};

// A caption gives the object name of a label button, the name a screen reader must speak and the
// letter of its Alt mnemonic.
struct Caption {
  const char* name;
  const char* spoken;
  Qt::Key mnemonic;
  std::function<bool(Mainfrm&)> pressed;  // what the press did
};

// The table is built once as a function-local static. Each check reads only the window it is
// given, so the one table serves every window the tests open and destroy. New Bot's check expects
// 2 bots because each round starts with one.
const QList<Caption>& captions() {
  static const QList<Caption> all = {
      {"lblc", "Connect", Qt::Key_C, [](Mainfrm& w) { return w.RTBc->toPlainText().contains(Mainfrm::setUpHint()); }},
      {"lbld", "Disconnect", Qt::Key_D,
       [](Mainfrm& w) { return w.RTBc->toPlainText().contains("Disconnected bot 1"); }},
      {"lblo", "Options", Qt::Key_O, [](Mainfrm& w) { return w.optionsDialog() != nullptr; }},
      {"lblnb", "New Bot", Qt::Key_N, [](Mainfrm& w) { return w.BotCount == 2; }},
      {"lblcb", "Change Bot", Qt::Key_B, [](Mainfrm& w) { return w.mnupop->isVisible(); }},
      {"lblusers", "Users", Qt::Key_U, [](Mainfrm& w) { return w.usersDialog() != nullptr; }},
      {"lblscripts", "Reload Scripts", Qt::Key_R,
       [](Mainfrm& w) { return w.RTBc->toPlainText().contains("Scripts reloaded"); }},
  };
  return all;
}

LabelButton* caption(Mainfrm& w, const char* name) { return w.findChild<LabelButton*>(QLatin1String(name)); }

// Each of the four ways of pressing is tried on each of the seven captions, 28 presses in all.
// Each press gets a fresh window built with no settings file, so the effect of one press, such as
// a second bot or an open dialog, cannot satisfy the check of the next one.
TEST_F(KeyboardAccess, EveryCaptionIsPressedByItsMnemonicByEnterBySpaceAndByAScreenReader) {
  enum class Press { Mnemonic, Enter, Space, Accessible };
  for (const Press how : {Press::Mnemonic, Press::Enter, Press::Space, Press::Accessible}) {
    for (const Caption& c : captions()) {
      SCOPED_TRACE(std::string(c.name) + " pressed by #" + std::to_string(int(how)));
      QFile::remove(iniPath());  // one bot, as at the first start
      openActive();
      LabelButton* button = caption(*w, c.name);
      ASSERT_NE(button, nullptr);
      // Before the press, the caption must show itself to screen readers as a button, with the
      // given name and a non-empty description.
      QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(button);
      ASSERT_NE(spoken, nullptr);
      EXPECT_EQ(spoken->role(), QAccessible::Button);
      EXPECT_EQ(spoken->text(QAccessible::Name), c.spoken);
      EXPECT_FALSE(spoken->text(QAccessible::Description).isEmpty());
      // The shortcut is Alt plus the mnemonic letter, e.g. Alt+C for Connect.
      EXPECT_EQ(button->shortcut(), QKeySequence(QKeyCombination(Qt::AltModifier, c.mnemonic)));
      switch (how) {
        case Press::Mnemonic: QTest::keyClick(w.get(), c.mnemonic, Qt::AltModifier); break;
        case Press::Enter:
          // Enter and Space act only on the focused caption, so focus is moved there first, as Tab
          // would move it.
          button->setFocus(Qt::TabFocusReason);
          QTest::keyClick(button, Qt::Key_Return);
          break;
        case Press::Space:
          button->setFocus(Qt::TabFocusReason);
          QTest::keyClick(button, Qt::Key_Space);
          break;
        case Press::Accessible:
          ASSERT_NE(spoken->actionInterface(), nullptr);
          // The press action is asked for through the accessibility interface, the way a screen
          // reader asks for it.
          spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
          break;
      }
      // A mnemonic and the press action animate the press, then click.
      EXPECT_TRUE(waitUntil([&] { return c.pressed(*w); }, 10000));
      // Change Bot's check leaves the bot menu shown, so the menu is hidden before the window is
      // destroyed for the next round.
      w->mnupop->hide();
      w.reset();
    }
  }
}

TEST_F(KeyboardAccess, TabGoesAlongTheCaptionsThenTheViewTheChannelTheListAndEndsInTheInputLine) {
  openActive();
  EXPECT_EQ(QApplication::focusWidget(), w->txtsend) << "the window opens ready to chat";
  w->lblc->setFocus(Qt::TabFocusReason);
  QStringList order{QApplication::focusWidget()->objectName()};
  // Starting from Connect, eleven Tabs visit twelve widgets: the seven captions, the view, the
  // channel field, the tab bar, the user list and the input line.
  for (int i = 0; i < 11; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(order, (QStringList{"lblc", "lbld", "lblo", "lblnb", "lblcb", "lblusers", "lblscripts", "RTBc", "txtchan",
                                "tabusers", "lstusers", "txtsend"}));
  QTest::keyClick(w->txtsend, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), w->lstusers) << "Shift+Tab leaves the input line";
  // The Friends tab puts its list where the channel's was.
  SocialTabs& lists = w->socialTabs();
  // With the Friends page shown, Tab from the tab bar reaches the friends list and then the input
  // line, so the order holds on either page.
  lists.showPage(SocialTabs::FriendsPage);
  lists.tabusers->setFocus(Qt::TabFocusReason);
  QTest::keyClick(lists.tabusers, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), lists.lstfriends);
  QTest::keyClick(lists.lstfriends, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), w->txtsend);
  // Each of these controls must report a non-empty accessible name, including those on pages that
  // are not shown.
  for (QWidget* control :
       {static_cast<QWidget*>(w->RTBc), static_cast<QWidget*>(w->txtchan), static_cast<QWidget*>(w->lstusers),
        static_cast<QWidget*>(w->txtsend), static_cast<QWidget*>(lists.tabusers),
        static_cast<QWidget*>(lists.lstfriends), static_cast<QWidget*>(lists.lstclan),
        static_cast<QWidget*>(lists.lblmotd), static_cast<QWidget*>(lists.cmdmotd)})
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty())
        << control->objectName().toStdString();
}

TEST_F(KeyboardAccess, ShortcutsSwitchBotsOpenUsersAndGoToTheInputLine) {
  openActive();
  // Two clicks make three bots, so Ctrl+Tab can wrap from bot 3 to bot 1 and Ctrl+Shift+Backtab
  // from bot 1 to bot 3. Ctrl+9 names no bot and leaves bot 2 viewed.
  w->lblnb_Click();
  w->lblnb_Click();
  const struct {
    Qt::KeyboardModifiers modifiers;
    Qt::Key key;
    qint16 viewed;
  } steps[] = {
      {Qt::ControlModifier, Qt::Key_2, 2},
      {Qt::ControlModifier, Qt::Key_9, 2},  // no bot 9
      {Qt::ControlModifier, Qt::Key_Tab, 3},
      {Qt::ControlModifier, Qt::Key_Tab, 1},  // round to the first
      {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab, 3},
      {Qt::ControlModifier, Qt::Key_1, 1},
  };
  for (const auto& step : steps) {
    // The keys go to the view, so each shortcut is tried while the input line does not have focus.
    QTest::keyClick(w->RTBc, step.key, step.modifiers);
    EXPECT_EQ(w->CurrentBot, step.viewed)
        << QKeySequence(QKeyCombination(step.modifiers, step.key)).toString().toStdString();
  }
  // Ctrl+L moves focus to the input line, and Ctrl+U typed there still opens the users dialog.
  QTest::keyClick(w->RTBc, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), w->txtsend);
  QTest::keyClick(w->txtsend, Qt::Key_U, Qt::ControlModifier);
  EXPECT_NE(w->usersDialog(), nullptr);
}

TEST_F(KeyboardAccess, ANarrowWindowKeepsTheCaptionsItCannotShowInAMoreMenu) {
  openActive();
  const auto shown = [this] {
    QStringList names;
    for (const char* name : {"lblc", "lbld", "lblo", "lblnb", "lblcb", "lblusers", "lblscripts"})
      if (caption(*w, name)->isVisible()) names << name;
    return names;
  };
  // Entries are named "more_" plus the caption's name, and mid(5) cuts that prefix off. For
  // example, "more_lblscripts" becomes "lblscripts", so both lists compare by caption name.
  const auto inMenu = [this] {
    QStringList names;
    for (const QAction* action : w->mnumore->actions())
      if (action->isVisible()) names << action->objectName().mid(5);
    return names;
  };
  EXPECT_EQ(shown().size(), 7);
  EXPECT_FALSE(w->lblmore->isVisible());

  // At 420 pixels wide some captions must go. Each caption still shown must lie left of ">>", and
  // ">>" must lie inside the window. The shown captions followed by the menu's entries must give
  // all seven once each, in order.
  w->resize(420, 300);
  const QStringList narrow = shown();
  ASSERT_LT(narrow.size(), 7);
  EXPECT_TRUE(w->lblmore->isVisible());
  for (const QString& name : narrow)
    EXPECT_LT(caption(*w, name.toLatin1())->geometry().right(), w->lblmore->x()) << name.toStdString();
  EXPECT_LT(w->lblmore->geometry().right(), w->width());
  EXPECT_EQ(narrow + inMenu(), (QStringList{"lblc", "lbld", "lblo", "lblnb", "lblcb", "lblusers", "lblscripts"}));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(w->lblmore)->role(), QAccessible::Button);

  // Alt+R still reloads the scripts while Reload Scripts is in the menu, as its entry does.
  QTest::keyClick(w.get(), Qt::Key_R, Qt::AltModifier);
  // The mnemonic animates before it clicks, so its line is waited for. The menu entry's trigger
  // adds a second line with no wait.
  EXPECT_TRUE(waitUntil([this] { return chat().count("Scripts reloaded") == 1; }));
  w->findChild<QAction*>("more_lblscripts")->trigger();
  EXPECT_EQ(chat().count("Scripts reloaded"), 2);

  // Widening the window shows all seven captions again, empties the menu and hides ">>".
  w->resize(1000, 600);
  EXPECT_EQ(shown().size(), 7);
  EXPECT_TRUE(inMenu().isEmpty());
  EXPECT_FALSE(w->lblmore->isVisible());
}

TEST_F(KeyboardAccess, EachListedUserIsSpokenWithProductAndFlags) {
  open();
  Quorvane& c = conn(1);
  emit c.JoinedChannel("Lobby", 0, false);
  const struct {
    QByteArray name;
    qint32 flags;
    QByteArray product;
    qint32 ping;
    QString spoken;
    QString listed;  // a Diablo II user is listed as *account
  } users[] = {
      {"Alice", 0x02, "SEXP", 40, "Alice, Starcraft Brood War, operator", "Alice"},
      {"Bob", 0, "W3XP", 0, "Bob, Warcraft III The Frozen Throne", "Bob"},
      {"Cleo", 0x20 | 0x10, "D2XP", 310, "*Cleo, Diablo II Lord of Destruction, no UDP, squelched", "*Cleo"},
      {"Dan", 0x01 | 0x08, "????", 5, "Dan, an unknown product, Blizzard representative, server administrator", "Dan"},
  };
  // Each user joins with its flags, ping and product. A Diablo II user is looked up by the listed
  // "*" form, while the other users are looked up by name.
  for (const auto& u : users) emit c.UserInChannel(u.name, u.flags, "", u.ping, u.product, false);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w->lstusers);
  for (const auto& u : users) {
    const auto found = w->lstusers->findItems(u.listed, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << u.name.constData();
    const QListWidgetItem* row = found[0];
    EXPECT_EQ(row->data(Qt::AccessibleTextRole).toString(), u.spoken);
    // The ping goes into the row's description. A zero ping, as for Bob, gives an empty
    // description.
    EXPECT_EQ(row->data(Qt::AccessibleDescriptionRole).toString(),
              u.ping ? QStringLiteral("ping %1 ms").arg(u.ping) : QString());
    // The list's accessible child at the row's index must speak the same text as the row's own
    // role data.
    EXPECT_EQ(list->child(w->lstusers->row(row))->text(QAccessible::Name), u.spoken) << "as the screen reader reads it";
  }
  // A change of flags is said as well, and after switching bots and back.
  emit c.FlagsUpdate("Bob", 0x02, "PX3W 0", 0, false);
  EXPECT_EQ(w->lstusers->item(0)->data(Qt::AccessibleTextRole).toString(),
            "Bob, Warcraft III The Frozen Throne, operator");
  // Adding bot 2 and switching there and back refills the list. Cleo's row must keep its full
  // spoken text after the refill.
  w->lblnb_Click();
  w->mnucb1_Click(2);
  w->mnucb1_Click(1);
  EXPECT_EQ(w->lstusers->findItems("*Cleo", Qt::MatchExactly)[0]->data(Qt::AccessibleTextRole).toString(),
            users[2].spoken);
}

// Every field a user fills in is named, by its label or its own name.
TEST_F(KeyboardAccess, EveryDialogFieldHasAName) {
  open();
  w->lblo_Click();
  w->lblusers_Click();
  // The profile window is made here with the main window as its parent and deleted at the end.
  // Options and Users come from their click handlers.
  auto* profile = new profilefrm(w.get());
  QList<QWidget*> dialogs{w->optionsDialog(), w->usersDialog(), profile};
  for (QWidget* dialog : dialogs) {
    ASSERT_NE(dialog, nullptr);
    for (QWidget* field : dialog->findChildren<QWidget*>()) {
      // Hidden fields, fields that take no focus, scroll bars, header views and the cells inside
      // table views are left out of the check.
      if (!field->isVisibleTo(dialog) || field->focusPolicy() == Qt::NoFocus) continue;
      if (field->inherits("QScrollBar") || field->inherits("QHeaderView") ||
          field->parentWidget()->inherits("QTableView"))
        continue;
      QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(field);
      ASSERT_NE(spoken, nullptr);
      // The name is trimmed, so a name made only of blanks fails.
      EXPECT_FALSE(spoken->text(QAccessible::Name).trimmed().isEmpty())
          << dialog->objectName().toStdString() << " " << field->metaObject()->className() << " "
          << field->objectName().toStdString();
    }
  }
  delete profile;
}

// Screen readers hear each new line of the viewed bot, once and whole, only
// when its Options ask for it.
TEST_F(KeyboardAccess, NewLinesAreAnnouncedOnlyWhenTheOptionIsOn) {
  // Timestamps are on so the check can show that announced lines come without their time.
  writeIni("[1]\nDisplay timestamp=True\n");
  open();
  QStringList heard;
  // The announcer collects each line it is given in place of speaking it.
  w->setAnnouncer([&heard](const QString& line) { heard << line; });
  emit conn(1).UserTalk("Bob", 0, "first", 0, false);
  EXPECT_TRUE(heard.isEmpty()) << "off by default";

  w->lblo_Click();
  optionsfrm* options = w->optionsDialog();
  ASSERT_NE(options, nullptr);
  auto* announce = options->findChild<QCheckBox*>("chkann");
  ASSERT_NE(announce, nullptr);
  EXPECT_FALSE(announce->isChecked());
  announce->setChecked(true);
  QTest::mouseClick(options->findChild<QWidget*>("cmdok"), Qt::LeftButton);
  // Pressing OK both turns announcing on and writes the option to the settings file.
  EXPECT_TRUE(readIni().contains("Announce New Lines=True"));

  emit conn(1).UserTalk("Bob", 0, "second", 0, false);
  emit conn(1).UserEmote("Bob", 0, "waves", false);
  EXPECT_EQ(heard, (QStringList{"Bob: second", "*Bob waves*"})) << "each line once, whole, without its time";
  w->lblnb_Click();
  w->mnucb1_Click(2);  // bot 2 does not announce, nor does filling the view
  heard.clear();
  emit conn(2).UserTalk("Bob", 0, "third", 0, false);
  // Switching back to bot 1 announces only the switch. Neither bot 2's line nor the lines that
  // refill the view are heard.
  w->mnucb1_Click(1);
  EXPECT_EQ(heard, QStringList{"Now viewing bot 1"});
}

}  // namespace
