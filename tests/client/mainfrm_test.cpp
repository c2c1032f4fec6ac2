// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, its controls and layout, the five buttons, the
// bot menu, the anti-idle timer, closing, and the component's error box.

#include "client/colours.h"
#include "client/error_box.h"
#include "client/label_button.h"
#include "client_fixture.h"
#include "config/optionsfrm.h"

#include <quorvane/message_box.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

using namespace dravel;
using namespace clientkit;

namespace {

// Checks the main window from start-up to closing, through a fixture that opens it over an ini
// file and fake networks, one per bot, that log their calls. Each test writes or reads the ini
// file and drives the window by clicking its caption buttons, triggering menu actions or calling
// members directly. It then compares widgets, bot state, the chat view and the network log with
// what it expects. The list below gives the order of the first 16 keys written into a fresh
// section. sectionLines and menuCaptions turn the file and the bot menu into plain lists that can
// be compared.
const QStringList kKeysInOrder = {
    "CD-Key=",
    "Server=",
    "Product=",
    "Password=",
    "Username=",
    "Home Channel=",
    "Realm=",
    "Realm Char=",
    "LoD CD-Key=",
    "Anti-Idle=",
    "Connect to Realm=False",
    "Download Ads=False",
    "Display timestamp=False",
    "Enter/Leave notices=False",
    "Reconnect on Disc=False",
    "Whisper Window=False",
};

// The lines of one section of the file, without line ends.
QStringList sectionLines(const QByteArray& ini, const QString& section) {
  // Lines before the first header, or after a header for another section, are left out: for
  // "[1]\r\nUsername=alice\r\n[7]\r\nServer=x" and section "1" the result is {"Username=alice"}.
  QStringList lines;
  bool inside = false;
  for (QString line : QString::fromUtf8(ini).split('\n')) {
    // Dropping '\r' lets files with CRLF line ends be read the same as files with plain newlines.
    line.remove('\r');
    if (line.startsWith('[')) {
      // Each header sets inside afresh, so the next section's header ends the one being read, and
      // a repeat of the same header would turn reading back on.
      inside = line == "[" + section + "]";
      continue;
    }
    // Blank lines are skipped, so they don't shift the positions compared by mid().
    if (inside && !line.isEmpty()) lines << line;
  }
  return lines;
}

QStringList menuCaptions(const Mainfrm& w) {
  QStringList captions;
  // Only the per-bot entries carry this object name, so other menu items such as the remove item
  // are skipped.
  for (const QAction* item : w.mnupop->actions())
    if (item->objectName() == u"mnucb1") captions << item->text();
  return captions;
}

void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

using MainWindow = ClientTest;

TEST_F(MainWindow, StartsWithOneBotAndWritesSectionOneWithEveryKey) {
  open();
  EXPECT_EQ(w->CurrentBot, 1);
  EXPECT_EQ(w->BotCount, 1);
  EXPECT_EQ(w->conn.size(), 1);
  EXPECT_EQ(menuCaptions(*w), QStringList{"1"});
  // Only the first 16 lines are compared here; the keys after them are checked in the New Bot
  // test.
  EXPECT_EQ(sectionLines(readIni(), "1").mid(0, 16), kKeysInOrder);
  EXPECT_TRUE(w->RTBc->toPlainText().isEmpty());
  EXPECT_EQ(w->lstusers->count(), 0);
  EXPECT_TRUE(w->txtchan->text().isEmpty());
  // nets[0] is the first bot's fake network; an empty log means opening the window neither opened
  // nor closed any connection.
  EXPECT_TRUE(nets[0].log.isEmpty()) << "nothing connects by itself";
}

TEST_F(MainWindow, KeepsSettingsAlreadyInTheFile) {
  // The file uses CRLF line ends and has a second section, and the comparison after start-up is
  // byte for byte, so even the line ends must survive.
  const QByteArray file = "[1]\r\nUsername=alice\r\nDisplay timestamp=true\r\n[7]\r\nServer=x\r\n";
  writeIni(file);
  open();
  EXPECT_EQ(w->Settings[1].Username, "alice");
  EXPECT_TRUE(w->Settings[1].DisplayTimestamp);
  EXPECT_EQ(readIni(), file) << "an existing section is not rewritten at start-up";
}

// The captions are drawn in the window's light grey on its black, not in the
// style sheet's default black; Change Bot's unread mark keeps its own colour.
TEST_F(MainWindow, CaptionsShowOnTheBlackWindow) {
  open();
  // Every LabelButton child is checked, not only the five buttons along the top.
  for (LabelButton* caption : w->findChildren<LabelButton*>()) {
    caption->ensurePolished();
    EXPECT_EQ(caption->palette().color(caption->foregroundRole()), QColor(224, 224, 224))
        << caption->objectName().toStdString();
  }
  // New Bot leaves bot 2 viewed; switching back to bot 1 makes bot 2 unviewed, so the line
  // recorded for it should set Change Bot's unread mark.
  w->lblnb_Click();
  w->mnucb1_Click(1);
  w->recordLine(2, dravel::wholeLine(dravel::colours::White, "unread"));
  w->lblcb->ensurePolished();
  EXPECT_NE(w->lblcb->palette().color(w->lblcb->foregroundRole()), QColor(224, 224, 224)) << "marked";
}

TEST_F(MainWindow, LaysOutItsControlsAndKeepsTheButtonsInPlace) {
  open();
  EXPECT_EQ(w->windowTitle(), "Bot 1 - Dravel");
  EXPECT_FALSE(w->windowIcon().isNull());
  EXPECT_EQ(w->palette().color(QPalette::Window), QColor(Qt::black));
  EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(224, 224, 224));
  const int dpi = w->logicalDpiX();
  // Twips are turned into pixels with integer division: at 96 dpi, 9510 by 6585 twips gives 634 by
  // 439 pixels, and 120 twips gives 8.
  auto px = [dpi](int twips) { return twips * dpi / 1440; };
  EXPECT_EQ(w->size(), QSize(px(9510), px(6585)));

  const struct {
    const char* name;
    const char* caption;
    int left;
  } buttons[] = {{"lblc", "&Connect", 240},
                 {"lbld", "&Disconnect", 1320},
                 {"lblo", "&Options", 2400},
                 {"lblnb", "&New Bot", 3480},
                 {"lblcb", "Change &Bot", 4680}};
  // Each caption at its place, or further right where the one before would
  // come too close at the window's font; resizing moves none.
  QList<QPoint> places;
  // The places are taken once at the starting size, and the loop below requires every later size
  // to leave them unchanged.
  for (const auto& b : buttons) places << w->findChild<LabelButton*>(b.name)->pos();
  EXPECT_EQ(places[0], QPoint(px(240), px(120)));
  // The sizes cover the starting size, a larger window and a smaller one.
  for (const QSize size : {QSize(px(9510), px(6585)), QSize(900, 700), QSize(500, 300)}) {
    w->resize(size);
    for (int i = 0; i < 5; ++i) {
      const auto& b = buttons[i];
      auto* label = w->findChild<LabelButton*>(b.name);
      ASSERT_NE(label, nullptr) << b.name;
      EXPECT_EQ(label->text(), b.caption);
      EXPECT_EQ(label->pos(), places[i]) << b.name;
      EXPECT_EQ(label->y(), px(120)) << b.name;
      // x has only a lower bound, because a caption may sit further right when the previous one
      // would otherwise come too close.
      EXPECT_GE(label->x(), px(b.left)) << b.name;
    }
    const QRect chat = w->findChild<QTextEdit*>("RTBc")->geometry();
    const QRect chan = w->findChild<QLineEdit*>("txtchan")->geometry();
    const QRect users = w->findChild<QListWidget*>("lstusers")->geometry();
    const QRect tabs = w->findChild<QTabBar*>("tabusers")->geometry();
    const QRect input = w->findChild<QLineEdit*>("txtsend")->geometry();
    EXPECT_EQ(input.left(), px(60));
    // A QRect's bottom() and right() are the last pixel inside it, hence the + 1 whenever an edge
    // is compared with a distance from the window's edge.
    EXPECT_EQ(input.bottom() + 1, size.height() - px(60)) << "input line along the bottom";
    EXPECT_EQ(input.width(), size.width() - px(120));
    EXPECT_EQ(users.right() + 1, size.width() - px(60));
    EXPECT_EQ(users.width(), px(2775));
    EXPECT_EQ(chan.left(), users.left());
    EXPECT_EQ(chan.top(), px(550));
    // The tabs start 100 twips below the channel box's bottom, since the box starts at 550 twips
    // and the tabs at 650 plus its height.
    EXPECT_EQ(tabs.top(), px(650) + chan.height()) << "channel box over the lists' tabs";
    EXPECT_EQ(tabs.left(), users.left());
    EXPECT_EQ(tabs.width(), users.width());
    EXPECT_EQ(users.top(), tabs.bottom() + 1) << "the tabs over the user list";
    // The user list ends 110 twips above the input line, while the chat view, checked below, ends
    // 120 twips above it.
    EXPECT_EQ(users.bottom() + 1, input.top() - px(110));
    EXPECT_EQ(chat.topLeft(), QPoint(px(60), px(550)));
    EXPECT_EQ(chat.right() + 1, users.left() - px(60));
    EXPECT_EQ(chat.bottom() + 1, input.top() - px(120));
  }
  w->resize(40, 30);  // too small for the controls: they shrink to nothing, nothing fails
  EXPECT_GE(w->RTBc->width(), 0);
}

TEST_F(MainWindow, NewBotTwiceAddsBotsTwoAndThreeAndShowsEachToSetItUp) {
  open();
  // Each New Bot click adds a bot and makes it the viewed one, which is why CurrentBot ends at 3.
  click(w->lblnb);
  click(w->lblnb);
  EXPECT_EQ(w->BotCount, 3);
  EXPECT_EQ(w->CurrentBot, 3);
  EXPECT_EQ(w->conn.size(), 3);
  EXPECT_EQ(menuCaptions(*w), (QStringList{"1", "2", "3"}));
  // The check marks are read right after refreshBotMenu, so they match the bot now viewed.
  w->refreshBotMenu();
  EXPECT_TRUE(w->mnucb1[3]->isChecked());
  EXPECT_TRUE(w->RTBc->toPlainText().contains("Now viewing bot 3\n")) << w->RTBc->toPlainText().toStdString();
  EXPECT_TRUE(w->RTBc->toPlainText().contains("Loaded a new bot: bot 3. Its settings are in Options.\n"));
  EXPECT_EQ(w->Bots[2].channel, "Disconnected");
  EXPECT_EQ(w->Bots[3].channel, "Disconnected");
  // The loading and viewing lines shown above are in the view but in no bot's history.
  for (int bot = 1; bot <= 3; ++bot) EXPECT_TRUE(w->Bots[bot].history().isEmpty()) << bot;
  for (const char* section : {"2", "3"}) EXPECT_EQ(sectionLines(readIni(), section).mid(0, 16), kKeysInOrder);
  // Local hashing on for every new bot, its key right after the BNLS server's.
  for (const char* section : {"1", "2", "3"})
    EXPECT_EQ(sectionLines(readIni(), section).mid(16),
              (QStringList{"BNLS Server=", "Local Hashing=True", "Chat Logs=True", "Keeper=False", "Trigger=.",
                           "Greet=", "Clan Ranks=", "Connect on Start=False", "Proxy=", "Password in Keyring=False",
                           "Announce New Lines=False", "Mark Unread on Friend Online=False"}));
}

TEST_F(MainWindow, DisconnectClosesTheBotAndSaysSo) {
  open();
  // With timestamps on, the disconnect line is preceded by kStamp in the same colour, as one
  // merged line.
  w->Settings[1].DisplayTimestamp = true;
  // A user, a list item and a channel are set by hand so the test can see Disconnect empty each of
  // them.
  w->Bots[1].AddUser({"Bob", 4, 0, 0, {}, "STAR"});
  w->lstusers->addItem("Bob");
  w->Bots[1].channel = "Lobby";
  click(w->lbld);
  EXPECT_EQ(view(), merged({{{colours::White, kStamp}}, {{colours::White, "Disconnected bot 1\r\n"}}}));
  EXPECT_EQ(w->txtchan->text(), "Disconnected");
  EXPECT_EQ(w->lstusers->count(), 0);
  EXPECT_EQ(w->Bots[1].UserCount(), 0);
  EXPECT_EQ(w->Bots[1].channel, "Disconnected");
  EXPECT_TRUE(w->Bots[1].history().isEmpty()) << "shown only, not stored";
  // Disconnect closes the three connections in this order: chat server, realm, then BNLS.
  EXPECT_EQ(nets[0].log, (QStringList{"bnet close", "realm close", "bnls close"}));
}

TEST_F(MainWindow, ChoosingABotReplacesTheViewWithItsOwn) {
  open();
  click(w->lblnb);
  const ChatLine shown = view();
  // After New Bot, bot 2 is already the viewed bot, so choosing it again must leave the view
  // untouched.
  w->mnucb1[2]->trigger();
  EXPECT_EQ(view(), shown) << "the viewed bot: nothing happens";

  w->mnucb1[1]->trigger();
  w->mnucb1[2]->trigger();
  EXPECT_EQ(w->CurrentBot, 2);
  // The number in brackets is the channel's user count, zero for a bot that has no users.
  EXPECT_EQ(w->txtchan->text(), "Disconnected (0)");
  // A bot without a server or an account, that has done nothing yet, says what to do.
  const ChatLine hint{{colours::Ochre, Mainfrm::setUpHint() + "\r\n"}};
  EXPECT_EQ(view(), (ChatLine{{colours::Green, "Now viewing bot 2\r\n"}} + hint));

  w->mnucb1[1]->trigger();
  EXPECT_EQ(w->txtchan->text(), " (0)") << "bot 1 has no channel before its first connection";
  EXPECT_EQ(view(), (ChatLine{{colours::Green, "Now viewing bot 1\r\n"}} + hint));
}

TEST_F(MainWindow, ChangeBotPopsUpTheBotMenu) {
  open();
  click(w->lblcb);
  EXPECT_TRUE(w->mnupop->isVisible());
  w->mnupop->close();
}

TEST_F(MainWindow, ConnectReadsTheFileAgainAndStartsTheLogon) {
  open();
  // The file is written after the window opened, so these values reach the component only if
  // Connect reads the file again; "Connect to Realm=1" is read as true.
  writeIni(
      "[1]\nUsername=alice\nPassword=secret\nServer=127.0.0.1:6112\nCD-Key=1234\nLoD CD-Key=5678\n"
      "Product=PX2D\nHome Channel=Op Home\nRealm=USEast\nRealm Char=Hero\nConnect to Realm=1\n"
      "BNLS Server=127.0.0.1:9367\nLocal Hashing=False\n");
  click(w->lblc);
  const Quorvane& c = conn(1);
  // These two values are not in the file: the window sets them on the component itself at Connect.
  EXPECT_EQ(c.BNLSBotID(), "r1mhokwwu");
  EXPECT_EQ(c.BNLSBotPassword(), "wq3nxe8v");
  EXPECT_EQ(c.Username(), "alice");
  EXPECT_EQ(c.Password(), "secret");
  EXPECT_EQ(c.Server(), "127.0.0.1:6112");
  EXPECT_EQ(c.CDKey(), "1234");
  EXPECT_EQ(c.LODKey(), "5678");
  EXPECT_EQ(c.Product(), "PX2D");
  EXPECT_EQ(c.HomeChannel(), "Op Home");
  EXPECT_EQ(c.Realm(), "USEast");
  EXPECT_EQ(c.Character(), "Hero");
  EXPECT_TRUE(c.UseRealm());
  EXPECT_EQ(c.BNLSServer(), "127.0.0.1:9367");
  EXPECT_FALSE(c.LocalHashing());
  EXPECT_EQ(c.LogonTimeout(), 60) << "a logon gives up after a minute";
  // Connect first closes all three connections, then opens BNLS at the address from the file.
  EXPECT_EQ(nets[0].log, (QStringList{"bnet close", "realm close", "bnls close", "bnls connect 127.0.0.1:9367"}));
  EXPECT_EQ(view(), (ChatLine{{colours::SteelBlue, "Establishing connection to Battle.Net Logon Server...\r\n"}}));
}

TEST_F(MainWindow, ConnectWithoutTheRealmCharacterItNeedsSaysSoAndSendsNothing) {
  struct Row {
    const char* name;
    QByteArray section;
    bool connects;
  };
  // The account part is shared by every row; each row adds only its product and realm keys.
  const QByteArray account = "[1]\nUsername=probe\nServer=127.0.0.1:6112\nBNLS Server=127.0.0.1:9367\n";
  const Row rows[] = {
      {"Diablo II, realm, no character", "Product=VD2D\nConnect to Realm=True\n", false},
      {"expansion, realm, blank character", "Product=PX2D\nConnect to Realm=True\nRealm Char= \n", false},
      {"Diablo II, realm, a character", "Product=VD2D\nConnect to Realm=True\nRealm Char=Hero\n", true},
      {"Diablo II, no realm", "Product=VD2D\nConnect to Realm=False\n", true},
      {"Starcraft, realm ticked", "Product=RATS\nConnect to Realm=True\n", true},
  };
  open();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The log and the chat view are cleared for each row, so the checks see only that row's
    // Connect.
    nets[0].log.clear();
    w->RTBc->clear();
    writeIni(account + row.section);
    click(w->lblc);
    if (!row.connects) {
      // Only the rows that must not connect check the log; for the others it is enough that the
      // Realm Char hint is absent.
      EXPECT_FALSE(nets[0].log.contains("bnls connect 127.0.0.1:9367")) << "nothing is sent";
    }
    const QString shown = w->RTBc->toPlainText();
    EXPECT_EQ(shown.contains(QStringLiteral("Options under \"Realm Char\"")), !row.connects) << shown.toStdString();
  }
}

TEST_F(MainWindow, TheTitleNamesTheAccountOfTheSettingsOnceOffline) {
  // The title below shows the account name with a leading asterisk, not the character name given
  // first to LoggedOnAs.
  writeIni("[1]\nUsername=probe\nServer=127.0.0.1:6112\nProduct=VD2D\n");
  open();
  emit conn(1).LoggedOnAs("Probeclassic", "probe", "VD2D 0 0");
  emit conn(1).JoinedChannel("Lobby", 0, false);
  EXPECT_EQ(w->windowTitle(), "*probe in Lobby - Dravel");
  click(w->lbld);
  w->Settings[1].Username = QStringLiteral("other");  // as Options saves it
  // Once offline, the title takes the name from the settings, not from the last logon.
  w->updateWindowTitle();
  EXPECT_EQ(w->windowTitle(), "other - Dravel");
}

TEST_F(MainWindow, EmptyBNLSServerKeepsTheComponentDefault) {
  writeIni("[1]\nServer=chat.example\nUsername=alice\n");
  open();
  click(w->lblc);
  // An empty BNLS key in the file leaves the component's own default server in place.
  EXPECT_EQ(conn(1).BNLSServer(), Quorvane::DefaultBNLSServer);
  EXPECT_TRUE(conn(1).LocalHashing()) << "a section without the key hashes locally";
}

TEST_F(MainWindow, AntiIdleSendsItsTextWhileLoggedOnAndStopsOtherwise) {
  // An Anti-Idle text is set, so logging on starts the timer.
  writeIni("[1]\nAnti-Idle=still here\nProduct=RATS\n");
  open();
  emit conn(1).LoggedOnAs("alice", "alice", "RATS 0 0 0");
  ASSERT_TRUE(w->antiIdleRunning(1));
  // This takes the anti-idle timer to be the most recently created QTimer child; 150000 ms is two
  // and a half minutes.
  EXPECT_EQ(w->findChildren<QTimer*>().last()->interval(), 150000);

  // The fake chat socket is marked connected and its output drained, so the next takeWritten holds
  // only the anti-idle line.
  conn(1).setProduct("RATS");
  nets[0].bnet().raiseConnected();
  nets[0].bnet().takeWritten();
  w->AntiIdleTick(1);
  // The explicit length of 15 keeps the embedded zero bytes, which a plain C string would cut at
  // the first zero.
  EXPECT_EQ(nets[0].bnet().takeWritten(), QByteArray("\xFF\x0E\x0F\x00still here\x00", 15));
  EXPECT_TRUE(w->antiIdleRunning(1));

  w->Settings[1].AntiIdle.clear();
  w->AntiIdleTick(1);
  EXPECT_FALSE(w->antiIdleRunning(1)) << "an empty text stops the timer";
  EXPECT_TRUE(nets[0].bnet().takeWritten().isEmpty());

  w->Settings[1].AntiIdle = "again";
  // Logging on again restarts the timer, and connected is then cleared by hand so the tick finds a
  // bot that has gone offline.
  emit conn(1).LoggedOnAs("alice", "alice", "RATS");
  w->Bots[1].connected = false;
  w->AntiIdleTick(1);
  EXPECT_FALSE(w->antiIdleRunning(1)) << "a disconnected bot stops the timer";
}

TEST_F(MainWindow, DisconnectAndClosingStopTheAntiIdleTimers) {
  writeIni("[1]\nAnti-Idle=a\n[2]\nAnti-Idle=b\n");
  open();
  click(w->lblnb);
  // Switching back to bot 1 makes Disconnect act on it rather than on the new bot 2.
  w->mnucb1[1]->trigger();
  emit conn(1).LoggedOnAs("a", "a", "RATS");
  emit conn(2).LoggedOnAs("b", "b", "RATS");
  click(w->lbld);
  EXPECT_FALSE(w->antiIdleRunning(1));
  EXPECT_TRUE(w->antiIdleRunning(2));
  // Closing the window also stops the timer still running for bot 2.
  w->close();
  EXPECT_FALSE(w->antiIdleRunning(2));
}

TEST_F(MainWindow, InvalidVersionShowsAModalCriticalErrorBox) {
  open();
  installErrorBox();
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool modal = false;
  // The box is modal and blocks the call below, so a zero-delay timer inspects it from inside the
  // box's event loop and accepts it to end the call; an ASSERT in here only leaves the lambda.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    modal = box->isModal();
    box->accept();
  });
  quorvane::showMessageBox("Invalid Version", "Error");
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(text, "Invalid Version");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_TRUE(modal);
}

// A removed bot's section goes; the others keep their numbers and bytes, also
// at the next start, where its number stays taken.
TEST_F(MainWindow, RemoveBotDeletesItsSectionAndTheOthersKeepTheirNumbers) {
  // Sections 1 and 3 are kept as bytes so the file can be compared exactly after bot 2 is removed.
  const QByteArray one = "[1]\nUsername=alice\n";
  const QByteArray three = "[3]\nUsername=carol\nHome Channel=Op Carol\n";
  writeIni(one + "[2]\nUsername=bob\nPassword=secret\n" + three);
  open();
  w->refreshBotMenu();
  // Bot 1 can't be removed, so the item is disabled while bot 1 is viewed.
  EXPECT_FALSE(w->mnuremove->isEnabled()) << "bot 1 stays";
  w->mnucb1_Click(2);
  w->refreshBotMenu();
  EXPECT_EQ(w->mnuremove->text(), QStringLiteral("Remove Bot 2..."));
  // The first pass answers No and checks that bot 2 is unchanged; the second answers Yes.
  for (auto reply : {QMessageBox::No, QMessageBox::Yes}) {
    w->mnuremove->trigger();
    auto* confirm = w->findChild<QMessageBox*>(QStringLiteral("confirmRemoveBot"));
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->text().contains(QStringLiteral("bot 2 (bob)"))) << confirm->text().toStdString();
    QTest::mouseClick(confirm->button(reply), Qt::LeftButton);
    // Deleting the answered box now keeps the next findChild from finding it instead of the newly
    // opened one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (reply == QMessageBox::No) {
      EXPECT_EQ(w->Settings[2].Username, "bob");
    }
  }
  EXPECT_EQ(readIni(), one + three);
  EXPECT_EQ(w->CurrentBot, 1);
  EXPECT_TRUE(w->Bots[2].removed);
  // The removed bot keeps a hidden entry in the menu, so there are still three entries.
  EXPECT_EQ(menuCaptions(*w).size(), 3);
  EXPECT_FALSE(w->mnucb1[2]->isVisible());
  EXPECT_TRUE(w->RTBc->toPlainText().contains("Removed bot 2; the other bots keep their numbers."));
  w->connectBot(2);
  EXPECT_TRUE(w->Bots[2].history().isEmpty()) << "a removed bot does nothing, not even ask to be set up";
  // Choosing the removed bot leaves bot 1 as the viewed bot.
  w->mnucb1_Click(2);
  EXPECT_EQ(w->CurrentBot, 1);

  // The window and fake networks are destroyed and the window reopens on the same file, to see how
  // start-up treats the gap at 2.
  w.reset();
  nets.clear();
  open();
  EXPECT_EQ(w->BotCount, 3);
  EXPECT_TRUE(w->Bots[2].removed);
  EXPECT_EQ(w->Settings[3].HomeChannel, "Op Carol") << "bot 3 is still bot 3";
  // A new bot is numbered after the highest one, so the freed number 2 is not reused.
  click(w->lblnb);
  EXPECT_EQ(w->BotCount, 4);
  EXPECT_EQ(w->CurrentBot, 4);
}

TEST_F(MainWindow, AHomeChannelChangedInOptionsSaysWhenItApplies) {
  const struct {
    const char* name;
    bool connected;
    bool said;
  } cases[] = {{"connected", true, true}, {"offline", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeIni("[1]\nHome Channel=Lobby\n");
    // Each case opens a fresh window on the same file and destroys it at the end of the loop.
    open();
    w->Bots[1].connected = c.connected;
    click(w->lblo);
    optionsfrm* dialog = w->optionsDialog();
    ASSERT_NE(dialog, nullptr);
    // This is the dialog's own txtchan field, separate from the window's channel box of the same
    // name.
    dialog->findChild<QLineEdit*>("txtchan")->setText("Op Rowan");
    click(dialog->findChild<QPushButton*>("cmdok"));
    // The notice must appear for a connected bot and not for one that is offline.
    EXPECT_EQ(w->RTBc->toPlainText().contains(
                  "Bot 1's home channel is now Op Rowan: it is joined at the next Connect. Type /join Op Rowan to go "
                  "there now."),
              c.said)
        << w->RTBc->toPlainText().toStdString();
    w.reset();
    nets.clear();
  }
}

}  // namespace
