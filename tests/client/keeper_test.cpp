// SPDX-License-Identifier: GPL-3.0-or-later
// The channel keeper in the window: owner commands typed in the input line,
// the keeper's lines in the bot's view, a users database that cannot be
// opened, the Users button, and the channel list's context menu.

#include "client/bot_keepers.h"
#include "client/chat_view.h"
#include "client/colours.h"
#include "client/label_button.h"
#include "client/shitlist_prompt.h"
#include "client/users_dialog.h"
#include "client/users_model.h"
#include "client_fixture.h"
#include "config/optionsfrm.h"
#include "kit/wait.h"
#include "tools/profilefrm.h"

#include <keeper/keeper.h>
#include <keeper/sqlite_users_store.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace dravel;
using namespace clientkit;

namespace {

QByteArray chatPacket(const QByteArray& text) {
  const qsizetype length = 4 + text.size() + 1;
  return QByteArray("\xFF\x0E", 2) + char(length & 0xFF) + char(length >> 8) + text + '\0';
}

struct KeeperInWindow : ClientTest {
  QString usersDb() const { return dir.filePath(QStringLiteral("users.db")); }

  std::unique_ptr<keeper::SqliteUsersStore> store() {
    QString error;
    auto s = keeper::SqliteUsersStore::Open(usersDb(), keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    EXPECT_TRUE(s) << error.toStdString();
    return s;
  }
  void put(const keeper::Entry& e) {
    QString error;
    EXPECT_TRUE(store()->PutEntry(e, &error)) << error.toStdString();
  }
  std::vector<keeper::Entry> entries() {
    keeper::UsersSnapshot s;
    QString error;
    EXPECT_TRUE(store()->Load(&s, &error)) << error.toStdString();
    return s.Entries;
  }

  // Bot 1, its keeper on (started as Connect starts it), in a channel with
  // Bob and, on the safelist, Sable; the bot an operator when `op`.
  void openKeeping(bool op = true, const QByteArray& section = "Keeper=True\n") {
    writeIni("[1]\nProduct=RATS\n" + section);
    put({"Sable", 40, true, false, {}, "test", 1});
    open();
    w->keepers().configure(1);
    // The keeper runs once it has read the database on the database's thread.
    ASSERT_TRUE(waitUntil([&] { return w->keepers().keeperOf(1) != nullptr; }, 30000));
    conn(1).setProduct("RATS");
    nets[0].bnet().raiseConnected();
    nets[0].bnet().takeWritten();
    emit conn(1).LoggedOnAs("Rowan", "Rowan", "RATS 0 0 0");
    nets[0].bnet().takeWritten();  // the friends list asked for at logon
    emit conn(1).JoinedChannel("Op Rowan", 0, false);
    emit conn(1).UserInChannel("Rowan", op ? 0x02 : 0, "", 0, "RATS", false);
    for (const char* name : {"Bob", "Sable"}) emit conn(1).UserInChannel(name, 0, "", 0, "RATS", false);
    w->RTBc->clear();
    w->Bots[1].connected = true;
  }
  void type(const QString& line) {
    w->txtsend->setText(line);
    QTest::keyClick(w->txtsend, Qt::Key_Return);
  }
  QByteArray sent() { return nets[0].bnet().takeWritten(); }
  QString viewText() const {
    chat_view::settle(*w->RTBc);  // lines gathered while the channel is busy
    return w->RTBc->toPlainText();
  }
  QStringList keeperLines() const {
    QStringList lines;
    for (const QString& line : viewText().split(u'\n'))
      if (line.contains(u"Keeper")) lines.append(line);
    return lines;
  }
  // Runs an item of the channel list's menu for the listed user `name`.
  void menu(const QString& name, const char* item) {
    const QList<QListWidgetItem*> found = w->lstusers->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    const QPoint at = w->lstusers->visualItemRect(found.first()).center();
    emit w->lstusers->customContextMenuRequested(at);
    auto* popup = w->lstusers->findChild<QMenu*>(QStringLiteral("mnuuser"));
    ASSERT_NE(popup, nullptr);
    auto* action = popup->findChild<QAction*>(QLatin1String(item));
    ASSERT_NE(action, nullptr) << item;
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
    popup->close();
    delete popup;
  }
  // The prompt Add to Shitlist opens once it has read the user's standing.
  ShitlistPrompt* prompt() {
    ShitlistPrompt* found = nullptr;
    waitUntil([&] { return (found = w->findChild<ShitlistPrompt*>(QStringLiteral("ShitlistPrompt"))) != nullptr; },
              30000);
    return found;
  }
  void answer(ShitlistPrompt& p, const QString& reason, const char* button) {
    p.findChild<QLineEdit*>(QStringLiteral("txtreason"))->setText(reason);
    QTest::mouseClick(p.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(KeeperInWindow, OwnerCommandsGoToTheKeeperNotTheServer) {
  struct Case {
    const char* typed;
    QByteArray sent;    // what reaches the server
    const char* shown;  // a line of the view that says what the keeper did, or ""
  };
  const Case cases[] = {
      {".whoami", {}, "Keeper: "},
      {".kick Bob too loud", chatPacket("/kick Bob too loud"), "Keeper (you): kicked (too loud) - Bob"},
      {".kick Sable", {}, "Keeper (you): kick: safelisted - Sable"},
      {". hi there", chatPacket(". hi there"), ""},  // a trigger and a blank: chat
      {"/kick Bob", chatPacket("/kick Bob"), ""},    // a server command as typed
      {"hello", chatPacket("hello"), ""},
      // A word the keeper does not know is answered here, not said in the channel.
      {".bogus", {}, "Keeper: No such command: bogus. Type .help"},
      {".kcik utstranger1", {}, "Keeper: No such command: kcik. Type .help"},
  };
  openKeeping();
  for (const Case& c : cases) {
    w->RTBc->clear();
    type(QLatin1String(c.typed));
    EXPECT_EQ(sent(), c.sent) << c.typed;
    if (*c.shown) {
      EXPECT_TRUE(viewText().contains(QLatin1String(c.shown))) << c.typed << "\n" << viewText().toStdString();
      EXPECT_EQ(keeperLines().size(), 1) << c.typed << "\n" << viewText().toStdString();
    } else {
      EXPECT_TRUE(keeperLines().isEmpty()) << c.typed << "\n" << viewText().toStdString();
    }
  }
  // The owner's commands are recalled like any typed line.
  for (int i = 0; i < 5; ++i) QTest::keyClick(w->txtsend, Qt::Key_Up);
  EXPECT_EQ(w->txtsend->text(), QStringLiteral(". hi there"));
}

TEST_F(KeeperInWindow, AnUnwantedUserIsRemovedOnSightWithALineInTheView) {
  put({"spam*", 0, false, true, "advertising", "test", 1});
  openKeeping();
  emit conn(1).UserJoins("spammer7", 0, "", 0, "RATS", false);
  EXPECT_EQ(sent(), chatPacket("/ban spammer7 advertising"));
  EXPECT_TRUE(keeperLines().isEmpty()) << "not before the server has taken it";
  emit conn(1).UserLeaves("spammer7", 0, false);
  EXPECT_EQ(keeperLines(), QStringList{"Keeper (on sight): banned (advertising) - spammer7"});
  // Refused: one line, the kick that followed.
  w->RTBc->clear();
  emit conn(1).UserJoins("spammer8", 0, "", 0, "RATS", false);
  emit conn(1).ServerError(keeper::Keeper::kBanRefused, false);
  EXPECT_EQ(sent(), chatPacket("/ban spammer8 advertising") + chatPacket("/kick spammer8 advertising"));
  EXPECT_EQ(keeperLines(),
            QStringList{"Keeper (on sight): ban refused by the server; kicked instead (advertising) - spammer8"});
  // An unban the server refuses is one line too, and says why.
  w->RTBc->clear();
  type(QStringLiteral(".unban spammer7"));
  ASSERT_TRUE(waitUntil([&] { return sent().contains("/unban spammer7"); }, 30000));
  emit conn(1).ServerError("You are not a channel operator.", false);
  EXPECT_EQ(keeperLines(), QStringList{"Keeper (you): unban refused by the server: You are not a channel operator. - "
                                       "spammer7"});
  // In the bot's history too, in the keeper's colour.
  EXPECT_TRUE(
      historyRuns(w->Bots[1])
          .contains(ChatRun{colours::Peach, QStringLiteral("Keeper (on sight): banned (advertising) - spammer7\r\n")}));
}

TEST_F(KeeperInWindow, TheTriggerComesFromTheSettingsAndACommandThatChangesItIsSaved) {
  openKeeping(true, "Keeper=True\nTrigger=!\n");
  type(QStringLiteral(".whoami"));
  EXPECT_EQ(sent(), chatPacket(".whoami"));
  type(QStringLiteral("!trigger #"));
  EXPECT_TRUE(sent().isEmpty());
  EXPECT_EQ(w->Settings[1].Trigger, QStringLiteral("#"));
  EXPECT_TRUE(readIni().contains("Trigger=#")) << readIni().toStdString();
  type(QStringLiteral("#whoami"));
  EXPECT_TRUE(sent().isEmpty());
}

// Saved options reach a running keeper at once: a new trigger, and the keeper
// turned off.
TEST_F(KeeperInWindow, OptionsApplyToARunningKeeper) {
  openKeeping();
  w->openOptionsDialog(1);
  optionsfrm* dlg = w->optionsDialog();
  ASSERT_NE(dlg, nullptr);
  dlg->findChild<QLineEdit*>(QStringLiteral("txttrigger"))->setText(QStringLiteral("!"));
  QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdok")), Qt::LeftButton);
  type(QStringLiteral("!whoami"));
  EXPECT_TRUE(sent().isEmpty());
  EXPECT_EQ(keeperLines().size(), 1) << viewText().toStdString();

  w->openOptionsDialog(1);
  dlg = w->optionsDialog();
  ASSERT_NE(dlg, nullptr);
  dlg->findChild<QCheckBox*>(QStringLiteral("chkkeeper"))->setChecked(false);
  QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdok")), Qt::LeftButton);
  EXPECT_EQ(w->keepers().keeperOf(1), nullptr);
  type(QStringLiteral("!whoami"));
  EXPECT_EQ(sent(), chatPacket("!whoami"));
}

TEST_F(KeeperInWindow, AUsersDatabaseThatCannotBeOpenedIsReportedOnceAndLeftAlone) {
  const QByteArray garbage = "not a database at all\n";
  {
    QFile f(usersDb());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(garbage);
  }
  writeIni("[1]\nProduct=RATS\nServer=127.0.0.1\nUsername=Rowan\nLocal Hashing=False\nKeeper=True\n");
  open();
  w->connectBot(1);
  EXPECT_EQ(w->keepers().keeperOf(1), nullptr);
  // The database is read on its own thread; the line comes when it failed.
  ASSERT_TRUE(waitUntil([&] { return !keeperLines().isEmpty(); }, 30000)) << viewText().toStdString();
  runEventLoopFor(100);
  EXPECT_EQ(w->keepers().keeperOf(1), nullptr);
  const QStringList lines = keeperLines();
  ASSERT_EQ(lines.size(), 1) << viewText().toStdString();
  EXPECT_TRUE(lines.first().contains(QDir::toNativeSeparators(usersDb())) || lines.first().contains(usersDb()))
      << lines.first().toStdString();
  EXPECT_TRUE(lines.first().contains(u"without its keeper")) << lines.first().toStdString();
  // Events and typed lines go on as without a keeper.
  nets[0].bnet().raiseConnected();
  nets[0].bnet().takeWritten();
  emit conn(1).UserJoins("spammer7", 0, "", 0, "RATS", false);
  EXPECT_EQ(keeperLines().size(), 1);
  QFile f(usersDb());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), garbage);
}

TEST_F(KeeperInWindow, ConnectStartsAndStopsTheKeeperAsTheSettingsSay) {
  writeIni("[1]\nProduct=RATS\nServer=127.0.0.1\nUsername=Rowan\nLocal Hashing=False\n");
  open();
  w->connectBot(1);
  EXPECT_EQ(w->keepers().keeperOf(1), nullptr);
  EXPECT_FALSE(QFile::exists(usersDb())) << "no database for a bot that keeps nothing";
  writeIni("[1]\nProduct=RATS\nServer=127.0.0.1\nUsername=Rowan\nLocal Hashing=False\nKeeper=True\nGreet=Hi %user\n");
  w->connectBot(1);
  ASSERT_TRUE(waitUntil([&] { return w->keepers().keeperOf(1) != nullptr; }, 30000));
  EXPECT_EQ(w->keepers().keeperOf(1)->Config().Greet, QByteArray("Hi %user"));
  writeIni("[1]\nProduct=RATS\nServer=127.0.0.1\nUsername=Rowan\nLocal Hashing=False\nKeeper=False\n");
  w->connectBot(1);
  EXPECT_EQ(w->keepers().keeperOf(1), nullptr);
}

TEST_F(KeeperInWindow, TheUsersButtonOpensTheDatabaseAndShowsWhatTheKeeperChanged) {
  openKeeping();
  QTest::mouseClick(w->lblusers, Qt::LeftButton);
  UsersDialog* dlg = w->usersDialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isVisible());
  ASSERT_TRUE(waitUntil([&] { return !dlg->busy(); }, 30000));
  EXPECT_EQ(dlg->model().rowCount(), 1);  // Sable
  type(QStringLiteral(".add Brisa 30"));
  // Confirmed on the database's thread; the keeper's line says when.
  ASSERT_TRUE(waitUntil([&] { return viewText().contains(QStringLiteral("rank 30 given")); }, 30000))
      << viewText().toStdString();
  dlg->poll();
  ASSERT_TRUE(waitUntil([&] { return !dlg->busy(); }, 30000));
  ASSERT_EQ(dlg->model().rowCount(), 2);
  EXPECT_EQ(dlg->model().entry(0).Name, QByteArray("Brisa"));
  EXPECT_EQ(dlg->model().entry(0).Rank, 30);
  QTest::mouseClick(w->lblusers, Qt::LeftButton);
  EXPECT_EQ(w->usersDialog(), dlg) << "one at a time";
  w->close();
  EXPECT_FALSE(dlg->isVisible()) << "closed with the window";
}

TEST_F(KeeperInWindow, TheChannelListsMenu) {
  openKeeping();
  menu(QStringLiteral("Bob"), "mnuwhisper");
  EXPECT_EQ(w->txtsend->text(), QStringLiteral("/w Bob "));

  menu(QStringLiteral("Bob"), "mnuprofile");
  EXPECT_NE(w->ProfileForm.data(), nullptr);
  EXPECT_EQ(w->ProfileUser, QStringLiteral("Bob"));
  EXPECT_TRUE(sent().contains("Bob")) << "the profile keys asked for";

  // Through the keeper: the safelist holds, and each action is a line.
  w->RTBc->clear();
  menu(QStringLiteral("Sable"), "mnukick");
  EXPECT_TRUE(sent().isEmpty());
  EXPECT_EQ(keeperLines().size(), 1) << viewText().toStdString();
  menu(QStringLiteral("Bob"), "mnuban");
  // The ban is stored first, on the database's thread; then it leaves.
  QByteArray banned;
  ASSERT_TRUE(waitUntil([&] { return !(banned += sent()).isEmpty(); }, 30000));
  EXPECT_EQ(banned, chatPacket("/ban Bob"));
  menu(QStringLiteral("Bob"), "mnushit");
  ShitlistPrompt* asked = prompt();
  ASSERT_NE(asked, nullptr) << "a reason is asked first";
  answer(*asked, QStringLiteral("spam links"), "cmdok");
  menu(QStringLiteral("Sable"), "mnusafe");
  EXPECT_TRUE(waitUntil(
      [&] {
        bool bobShitlisted = false;
        for (const keeper::Entry& e : entries())
          bobShitlisted = bobShitlisted || (e.Name == "Bob" && e.Shitlist && e.Reason == "spam links");
        return bobShitlisted;
      },
      30000));

  // Without a keeper: straight to the server and the database.
  writeIni("[1]\nProduct=RATS\nKeeper=False\n");
  w->Settings[1].Keeper = false;
  w->keepers().configure(1);
  ASSERT_EQ(w->keepers().keeperOf(1), nullptr);
  sent();
  menu(QStringLiteral("Sable"), "mnukick");
  EXPECT_EQ(sent(), chatPacket("/kick Sable"));
  emit conn(1).UserInChannel("Char*Acct", 0, "", 0, "D2XP", false);
  menu(QStringLiteral("*Acct"), "mnusafe");  // a Diablo II user is listed by account
  // Written on the database's own thread; the line in the view says when it is done.
  ASSERT_TRUE(waitUntil([&] { return viewText().contains(QStringLiteral("Acct added to the safelist")); }, 30000))
      << viewText().toStdString();
  bool accountSafelisted = false;
  for (const keeper::Entry& e : entries()) accountSafelisted = accountSafelisted || (e.Name == "Acct" && e.Safelist);
  EXPECT_TRUE(accountSafelisted) << "the account, never a pattern made of the character's name";
}

TEST_F(KeeperInWindow, KickAndBanAreGreyedOutsideAChannel) {
  open();
  w->lstusers->addItem(QStringLiteral("Bob"));
  emit w->lstusers->customContextMenuRequested(w->lstusers->visualItemRect(w->lstusers->item(0)).center());
  auto* popup = w->lstusers->findChild<QMenu*>(QStringLiteral("mnuuser"));
  ASSERT_NE(popup, nullptr);
  for (const char* item : {"mnuwhisper", "mnuprofile", "mnukick", "mnuban"})
    EXPECT_FALSE(popup->findChild<QAction*>(QLatin1String(item))->isEnabled()) << item;
  for (const char* item : {"mnusafe", "mnushit"})
    EXPECT_TRUE(popup->findChild<QAction*>(QLatin1String(item))->isEnabled()) << item;
  delete popup;
}

// One click never shitlists a moderator: a reason is asked, and a user with a
// rank or on the safelist is named in a warning; Cancel leaves all as it was.
TEST_F(KeeperInWindow, AddToShitlistAsksAReasonAndWarnsOfARankOrTheSafelist) {
  openKeeping();
  put({"Mod", 90, false, false, {}, "owner", 1});
  emit conn(1).UserInChannel("Mod", 0, "", 0, "RATS", false);
  struct Case {
    const char* user;
    const char* warning;  // in the prompt; empty: none
  };
  const Case cases[] = {
      {"Bob", ""}, {"Mod", "Mod holds rank 90."}, {"Sable", "Sable holds rank 40 and is on the safelist."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    const std::vector<keeper::Entry> before = entries();
    menu(QString::fromLatin1(c.user), "mnushit");
    ShitlistPrompt* asked = prompt();
    ASSERT_NE(asked, nullptr);
    auto* warning = asked->findChild<QLabel*>(QStringLiteral("lblwarning"));
    EXPECT_EQ(!warning->isHidden(), *c.warning != 0);
    EXPECT_EQ(warning->text().left(int(qstrlen(c.warning))), QLatin1String(c.warning));
    auto* ok = asked->findChild<QPushButton*>(QStringLiteral("cmdok"));
    EXPECT_FALSE(ok->isEnabled()) << "not without a reason";
    answer(*asked, QStringLiteral("no reason at all"), "cmdc");
    runEventLoopFor(100);
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(sent().isEmpty()) << "nobody kicked";
  }
}

TEST_F(KeeperInWindow, AddToSafelistAsksFirstForAUserOnTheShitlist) {
  openKeeping();
  put({"Bob", 0, false, true, "spam", "owner", 1});
  for (auto reply : {QMessageBox::No, QMessageBox::Yes}) {
    menu(QStringLiteral("Bob"), "mnusafe");
    QMessageBox* confirm = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (confirm = w->findChild<QMessageBox*>(QStringLiteral("confirmSafelist"))) != nullptr; }, 30000));
    EXPECT_TRUE(confirm->text().contains(QStringLiteral("Bob is on the shitlist"))) << confirm->text().toStdString();
    QTest::mouseClick(confirm->button(reply), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto bobSafe = [&] {
      for (const keeper::Entry& e : entries())
        if (e.Name == "Bob") return e.Safelist;
      return false;
    };
    if (reply == QMessageBox::Yes) {
      EXPECT_TRUE(waitUntil(bobSafe, 30000));
    } else {
      runEventLoopFor(100);
      EXPECT_FALSE(bobSafe());
    }
  }
}

}  // namespace
