// SPDX-License-Identifier: GPL-3.0-or-later
// What a new user meets on real servers: a realm character's channel, the
// waiting count, pasted lines, a failed logon told once, BNLS closing after the
// logon, the set-up hint, bots and the window's place kept between runs, the
// bot menu, the chat logs' folder, Connect on a bot online, the captions at any
// font and language, and bots that connect at start-up.

#include "client/chat_log.h"
#include "client/chat_view.h"
#include "client/colours.h"
#include "client/label_button.h"
#include "client_fixture.h"
#include "config/optionsfrm.h"
#include "kit/conversation.h"
#include "kit/event_recorder.h"
#include "kit/logon_script.h"
#include "kit/wait.h"

#include <quorvane/reconnector.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>

#include <functional>

using namespace dravel;
using namespace clientkit;
using namespace kit;

namespace {

// Drives the main window the way a new user would, through the fixture's fake networks and ini
// file; one test instead plays a scripted logon on the fake sockets. The NewUser fixture adds
// typing into the input line and reading the chat view as plain lines. It also adds logOn, which
// marks a bot's chat socket connected, drains its output and raises the component's logged-on
// signal, and connecting, which reports whether a bot has started its BNLS connection. Most tests
// write a section or two and open the window. They act through clicks, keys, emitted component
// signals or direct calls, then read back the view, the user list, the network log or the file.
void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

// Builds the frame expected on the chat socket for one line of text, for comparing against the
// socket's written bytes.
QByteArray chatPacket(const QByteArray& text) { return bnetFrame(0x0E, nt(text)); }

// The least a bot needs here to count as set up: a server, an account and a product, with local
// hashing off.
const QByteArray kSetUp = "Server=chat.example\nUsername=alice\nProduct=RATS\nLocal Hashing=False\n";

struct NewUser : ClientTest {
  void type(const QString& line) {
    // The whole line is set at once and then sent with Return, so text containing newlines is sent
    // as one entry.
    w->txtsend->setText(line);
    QTest::keyClick(w->txtsend, Qt::Key_Return);
  }
  QStringList viewLines() {
    // The view is settled before it is read; splitting with SkipEmptyParts drops the blank line
    // left by the final newline.
    chat_view::settle(*w->RTBc);
    return w->RTBc->toPlainText().split(u'\n', Qt::SkipEmptyParts);
  }
  // Bot n on its chat server and logged on, as the component reports it.
  void logOn(int bot, const QByteArray& name) {
    // The socket's output is drained both before and after the logon signal, so a test's next
    // takeWritten sees only what that test caused.
    conn(bot).setProduct("RATS");
    nets[bot - 1].bnet().raiseConnected();
    nets[bot - 1].bnet().takeWritten();
    emit conn(bot).LoggedOnAs(name, name, "RATS 0 0 0");
    nets[bot - 1].bnet().takeWritten();  // the friends list asked for at logon
  }
  // A bot counts as connecting once any "bnls connect" entry appears in its network's log, so
  // tests that reuse a bot clear the log first.
  bool connecting(int bot) const { return nets[bot - 1].log.filter(QStringLiteral("bnls connect")).size() > 0; }
};

// A realm character's statstring as the realm hands it out: the product in wire
// order, the realm, the character, then the character's bytes.
QByteArray realmCharacter(const QByteArray& product, const QByteArray& realm, const QByteArray& name, quint8 cls,
                          quint8 level) {
  // 33 bytes of 0xFF with a few set by index: cls at 13, level at 25, and byte 26 differs only for
  // PX2D.
  QByteArray data(33, '\xFF');
  data[0] = '\x84';
  data[1] = '\x80';
  data[13] = char(cls);
  data[25] = char(level);
  data[26] = product == "PX2D" ? '\x20' : '\x00';
  data[27] = '\x80';
  // The product is followed directly by the realm, then a comma, the name, another comma and the
  // bytes.
  return product + realm + ',' + name + ',' + data;
}

TEST_F(NewUser, ARealmCharacterListsDiabloUsersByAccountAndFindsThemWhenTheyLeave) {
  logon::Account a;
  a.product = "VD2D";
  a.useRealm = true;
  a.realm = "USEast";
  a.character = "Probeclassic";
  a.username = "probe_d2dv";
  a.homeChannel = "Diablo II USA-1";
  a.botId = "r1mhokwwu";  // the window's fixed BNLS login
  a.botPassword = "wq3nxe8v";
  writeIni("[1]\nUsername=" + a.username + "\nPassword=" + a.password + "\nServer=" + a.server + "\nCD-Key=" + a.cdkey +
           "\nProduct=" + a.product + "\nHome Channel=" + a.homeChannel + "\nRealm=" + a.realm +
           "\nRealm Char=" + a.character + "\nConnect to Realm=True\nBNLS Server=" + a.bnlsServer +
           "\nLocal Hashing=False\nEnter/Leave notices=True\n");
  open();
  EventRecorder events(conn(1));
  click(w->lblc);
  // The full logon is played only up to its step named "0x0C", so the test can feed the rest of
  // the logon itself.
  ASSERT_TRUE(play(nets[0], events, logon::through(logon::fullLogon(a), "0x0C")));

  const QByteArray self = realmCharacter("VD2D", "USEast", "Probeclassic", 2, 12);
  FakeSocket& bnet = nets[0].bnet();
  bnet.feed(logon::enterChatReply("Probeclassic*probe_d2dv", self, "probe_d2dv"));
  EXPECT_EQ(w->Bots[1].Product, "VD2D");
  bnet.feed(chatEventFrame(7, 0, 0, "Probeclassic*probe_d2dv", "Diablo II USA-1") +
            chatEventFrame(1, 0, 40, "Probeclassic*probe_d2dv", self) +
            chatEventFrame(1, 0, 60, "Sorc*mage_lod", realmCharacter("PX2D", "USEast", "Sorc", 2, 80)) +
            // A user on another product, as the server names it to a Diablo II client.
            chatEventFrame(1, 0, 30, "*scfan", "RATS 1520 0 12 1 0 0 0 0 RATS") +
            chatEventFrame(2, 0, 20, "*newcomer", "PXES 0 0 3 0 0 0 0 0 0"));
  // Users with a realm character are listed by the account after the asterisk, not by the
  // character name before it.
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"*probe_d2dv", 6}, {"*mage_lod", 7}, {"*scfan", 4}, {"*newcomer", 1}}));
  EXPECT_EQ(w->txtchan->text(), "Diablo II USA-1 (4)");

  bnet.feed(chatEventFrame(5, 0, 60, "Sorc*mage_lod", "hi all"));
  // Only the last two runs are compared: the speaker's name in its own colour, then the text in
  // white.
  EXPECT_EQ(view().mid(view().size() - 2), (ChatLine{{colours::Teal, "*mage_lod"}, {colours::White, ": hi all\r\n"}}));
  // The bot's own lines show its name as it shows everyone's.
  conn(1).setSendQueue(false);
  type("hello");
  EXPECT_EQ(view().mid(view().size() - 2),
            (ChatLine{{colours::SteelBlue, "*probe_d2dv"}, {colours::White, ": hello\r\n"}}));
  // endsWith is used because the socket may still hold bytes written earlier.
  EXPECT_TRUE(bnet.takeWritten().endsWith(chatPacket("hello")));
  w->txtsend->setText("*ma");
  QTest::keyClick(w->txtsend, Qt::Key_Tab);
  // Tab completes from the listed names, including the leading asterisk.
  EXPECT_TRUE(w->txtsend->text().startsWith("*mage_lod")) << w->txtsend->text().toStdString();

  // Two users leave, so the list, the count and the channel box drop to two; the leave notice
  // shows because Enter/Leave notices is on in this section.
  bnet.feed(chatEventFrame(3, 0, 0, "*scfan", "") + chatEventFrame(3, 0, 0, "Sorc*mage_lod", ""));
  EXPECT_EQ(listed(*w), (QList<ListEntry>{{"*probe_d2dv", 6}, {"*newcomer", 1}}));
  EXPECT_EQ(w->Bots[1].UserCount(), 2);
  EXPECT_EQ(w->txtchan->text(), "Diablo II USA-1 (2)");
  EXPECT_TRUE(viewLines().contains("*scfan has left the channel."));
}

TEST_F(NewUser, TheWaitingCountIsReadableOnTheInputLine) {
  writeIni("[1]\n" + kSetUp);
  open();
  click(w->lblc);
  logOn(1, "alice");
  type("one");
  type("two");
  auto* label = w->findChild<QLabel*>("lblwaiting");
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->isVisible());
  EXPECT_EQ(label->text(), "(2 waiting)");
  const QImage box = w->txtsend->grab().toImage();
  // The label's rectangle is used as coordinates in the input line's image, and each pixel in it
  // with lightness 100 or more counts as readable.
  const QRect at = label->geometry();
  int readable = 0;
  for (int y = at.top(); y <= at.bottom(); ++y)
    for (int x = at.left(); x <= at.right(); ++x) readable += box.pixelColor(x, y).lightness() >= 100;
  EXPECT_GT(readable, 10) << "the count shows on the black box";
}

TEST_F(NewUser, APasteOfSeveralLinesSendsOneChatLineEach) {
  writeIni("[1]\n" + kSetUp);
  open();
  click(w->lblc);
  logOn(1, "alice");
  // The clipboard holds five lines, one of them empty and one only spaces, and three end up in the
  // queue, so those two are dropped.
  QGuiApplication::clipboard()->setText("first line\nsecond line\r\n\r\n  \nthird line\n");
  w->txtsend->setFocus();
  QTest::keyClick(w->txtsend, Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(w->txtsend->text().contains("second")) << "pasted";
  QTest::keyClick(w->txtsend, Qt::Key_Return);
  EXPECT_EQ(w->Bots[1].waiting, 3) << "three lines in the send queue";

  // Without the queue each goes out at once, as its own chat line.
  conn(1).setSendQueue(false);
  type("a\nb");
  // The two lines go out as two frames, in the order typed.
  EXPECT_EQ(nets[0].bnet().takeWritten(), chatPacket("a") + chatPacket("b"));
  EXPECT_EQ(viewLines().mid(viewLines().size() - 2), (QStringList{"alice: a", "alice: b"}));
  type("");
  EXPECT_EQ(nets[0].bnet().takeWritten(), chatPacket("")) << "Enter on an empty line still sends it";
}

TEST_F(NewUser, AFailedLogonSaysWhatHappenedOnceAndThenWhatTheBotDoes) {
  struct Case {
    const char* name;
    std::function<void(Quorvane&)> raise;
    QStringList lines;  // patterns
    bool reconnects = true;
  };
  // The expected wording when a reconnection is set, at its first try.
  const QString retry = QStringLiteral("Reconnecting in \\d+ seconds \\(try 1\\)\\.\\.\\.");
  // The expected lines show what each failure adds: in the password and BNLS cases LogonFailed
  // adds no line of its own, while in the key-in-use case its sentence follows the key check's
  // line.
  const Case cases[] = {
      {"refused password",
       [](Quorvane& c) {
         emit c.LogonEvent(1);
         emit c.LogonFailed("WrongPassword", "The chat server refused the password.");
       },
       {"Attempt to log on failed, bad password!", "Not reconnecting: click Connect to try again\\."}},
      {"BNLS refused",
       [](Quorvane& c) {
         emit c.BNLSError(10061, "Connection refused");
         emit c.LogonFailed("BNLSClosed", "The BNLS server failed: Connection refused");
       },
       {"BNLS Error #10061:Connection refused", retry}},
      {"key in use, told with its holder",
       [](Quorvane& c) {
         emit c.VersionCheck(6);
         emit c.LogonFailed("CDKeyInUse", "The chat server refused the CD-key: it is in use by \"zed\".");
       },
       {"CD-Key check failed -- key is already in use\\.",
        "The chat server refused the CD-key: it is in use by \"zed\"\\.", retry}},
      {"the logon's own sentence, no reconnection set",
       [](Quorvane& c) { emit c.LogonFailed("CDKeyInUse", "The CD-key is in use by \"r\xC3\xA9v\"."); },
       {"The CD-key is in use by \"r\u00e9v\"\\.", "Not reconnecting: click Connect to try again\\."},
       false},
      {"timed out, with no line of its own before",
       [](Quorvane& c) { emit c.LogonFailed("Timeout", "The logon did not finish within 60 seconds."); },
       {"The logon did not finish within 60 seconds\\.", retry}},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Turning the helper off and on again gives each case a fresh helper at its first try.
    w->useReconnector(1, false);
    w->useReconnector(1, c.reconnects);  // a fresh helper, at its first try
    chat_view::clear(*w->RTBc);
    // BNLSConnecting produces the first view line, hence the + 1 in the size check and the offset
    // in the match loop.
    emit conn(1).BNLSConnecting();
    c.raise(conn(1));
    const QStringList lines = viewLines();
    ASSERT_EQ(lines.size(), c.lines.size() + 1) << lines.join(" | ").toStdString();
    for (qsizetype i = 0; i < c.lines.size(); ++i)
      EXPECT_TRUE(QRegularExpression("^" + c.lines[i] + "$").match(lines[i + 1]).hasMatch())
          << lines[i + 1].toStdString();
  }
}

TEST_F(NewUser, BNLSClosingAfterTheLogonIsNoAlarm) {
  struct Case {
    const char* name;
    bool loggedOn;
    bool shown;
  };
  const Case cases[] = {{"during the logon", false, true}, {"in chat", true, false}};
  open();
  click(w->lblnb);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Viewing bot 2 and then bot 1 clears any mark on bot 2 and leaves it unviewed, so a new line
    // there would mark it.
    w->mnucb1[2]->trigger();  // seen: no mark
    w->mnucb1[1]->trigger();
    // connected is set by hand to stand for either still logging on or already in chat.
    w->Bots[2].connected = c.loggedOn;
    const qsizetype before = w->Bots[2].history().size();
    emit conn(2).BNLSDisconnected();
    EXPECT_EQ(w->Bots[2].history().size() > before, c.shown);
    EXPECT_EQ(w->unreadMark(2) != Mainfrm::Unread::None, c.shown);
  }
}

TEST_F(NewUser, TheSetUpHintGoesOnceTheBotIsSetUpOrHasLoggedOn) {
  // The hint counts as shown when any view line equals it exactly.
  const auto hinted = [this] { return viewLines().contains(Mainfrm::setUpHint()); };
  open();
  click(w->lblnb);
  click(w->lblnb);

  w->mnucb1[2]->trigger();
  ASSERT_TRUE(hinted());
  click(w->lblo);
  optionsfrm* dialog = w->optionsDialog();
  ASSERT_NE(dialog, nullptr);
  // Saving a server and an account in Options removes the hint, leaving only the viewing line.
  dialog->findChild<QLineEdit*>("txtserver")->setText("chat.example");
  dialog->findChild<QLineEdit*>("txtuser")->setText("bob");
  click(dialog->findChild<QPushButton*>("cmdok"));
  EXPECT_FALSE(hinted()) << "saved in Options";
  EXPECT_EQ(viewLines(), QStringList{"Now viewing bot 2"});

  w->mnucb1[3]->trigger();
  ASSERT_TRUE(hinted());
  // Logging on and joining a channel also removes the hint for bot 3.
  emit conn(3).LoggedOnAs("carol", "carol", "RATS 0 0 0");
  emit conn(3).JoinedChannel("Lobby", 0, false);
  EXPECT_FALSE(hinted()) << "logged on";

  // Connect on a bot with nothing set up says what the hint says, and connects nothing.
  w->mnucb1[1]->trigger();
  click(w->lblc);
  EXPECT_EQ(viewLines().last(), Mainfrm::setUpHint());
  EXPECT_EQ(w->Bots[1].history().last(), wholeLine(colours::Ochre, Mainfrm::setUpHint()));
  EXPECT_FALSE(connecting(1));
}

TEST_F(NewUser, EverySectionComesBackAsABotAndTheFileStaysAsItWas) {
  const QByteArray file =
      "[1]\r\nUsername=one\r\n[2]\r\nUsername=two\r\n[3]\r\nUsername=three\r\n; gap\r\n[5]\r\nx=y\r\n"
      "[400]\r\nUsername=far\r\n";
  writeIni(file);
  open();
  EXPECT_EQ(w->BotCount, 5) << "a removed bot's number is stepped over; one far beyond is not a bot";
  EXPECT_EQ(w->conn.size(), 5);
  // The bot menu holds one more entry than BotCount.
  EXPECT_EQ(w->mnucb1.size(), 6);
  EXPECT_EQ(w->Settings[3].Username, "three");
  EXPECT_EQ(w->Bots[3].channel, "Disconnected");
  EXPECT_TRUE(w->Bots[4].removed);
  EXPECT_FALSE(w->Bots[5].removed);
  // A single line reports every loaded bot.
  EXPECT_EQ(viewLines(), QStringList{"Loaded bots 1 to 5 from Config.ini."});
  EXPECT_EQ(readIni(), file) << "start-up writes nothing";
  for (const kit::FakeNet& net : nets) EXPECT_TRUE(net.log.isEmpty()) << "nothing connects by itself";
}

TEST_F(NewUser, TheWindowKeepsItsSizeAndPlaceOutsideConfigIni) {
  // The window's place is kept in its own file in the test folder, apart from Config.ini.
  const QString place = dir.filePath("window.ini");
  open();
  w->keepWindowPlace(place);
  w->setGeometry(QRect(30, 40, 700, 500));
  const QRect kept = w->geometry();
  w->close();
  w.reset();
  ASSERT_TRUE(QFile::exists(place));
  // Searching for "eometry" catches a geometry key whether or not its first letter is a capital.
  EXPECT_FALSE(readIni().contains("eometry"));

  open();
  EXPECT_NE(w->geometry(), kept) << "a window given no file keeps nothing";
  w->keepWindowPlace(place);
  EXPECT_EQ(w->geometry(), kept);
}

TEST_F(NewUser, TheBotMenuNamesEachBotsAccountAndChannelAndChecksTheViewedOne) {
  writeIni("[1]\nUsername=alice\n[2]\nUsername=bob\n[3]\n");
  open();
  // The name from the logon, "alice#2", is what the menu shows, rather than the account from the
  // file.
  emit conn(1).LoggedOnAs("alice#2", "alice", "RATS 0 0 0");
  emit conn(1).JoinedChannel("R&D", 0, false);
  w->mnucb1[2]->trigger();
  click(w->lblcb);
  QStringList captions;
  QList<bool> checked;
  for (const QAction* item : w->mnupop->actions()) {
    if (item->objectName() != u"mnucb1") continue;
    captions << item->text();
    checked << item->isChecked();
  }
  w->mnupop->close();
  // In Qt action text a single & marks a shortcut letter, so the channel's literal ampersand is
  // written as &&.
  EXPECT_EQ(captions, (QStringList{"1  alice#2, in R&&D", "2  bob, offline", "3  no account, offline"}));
  EXPECT_EQ(checked, (QList<bool>{false, true, false}));
}

TEST_F(NewUser, OpenChatLogsFolderSaysWhereItIsWhenNothingOpensIt) {
  struct Case {
    bool opens;
    bool said;
  };
  open();
  // One case where the opener succeeds and the folder is not named, one where it fails and the
  // folder is named in the view.
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    chat_view::clear(*w->RTBc);
    // The opener is replaced so no real folder opens; its return value decides the case.
    w->setFolderOpener([c](const QUrl&) { return c.opens; });
    // Emitting the signal opens the chat view's context menu without a real right click.
    emit w->RTBc->customContextMenuRequested(QPoint(5, 5));
    auto* menu = w->findChild<QMenu*>("mnuchat");
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction*>("mnulogs")->trigger();
    menu->close();
    // Deferred deletions are flushed, so a menu deleted later is gone before the next case looks
    // one up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->RTBc->toPlainText().contains(w->chatLogFolder()), c.said) << c.opens;
  }
}

TEST_F(NewUser, ConnectOnABotOnlineSaysItReconnectsAndDisconnectGoesToTheLog) {
  writeIni("[1]\n" + kSetUp);
  open();
  const QDate day(2026, 5, 6);
  // A fixed day makes the chat log's file name predictable.
  w->setChatLogDay([day] { return day; });
  logOn(1, "alice");
  emit conn(1).JoinedChannel("Lobby", 0, false);
  emit conn(1).UserInChannel("bob", 0, "d", 0, "RATS", false);
  // The log is cleared so connecting(1) below reflects only this Connect.
  nets[0].log.clear();
  click(w->lblc);
  EXPECT_EQ(viewLines().mid(viewLines().size() - 2),
            (QStringList{"Reconnecting: the session online now ends and a new logon begins.",
                         "Establishing connection to Battle.Net Logon Server..."}));
  EXPECT_EQ(w->lstusers->count(), 0) << "the old session's users go";
  EXPECT_FALSE(w->Bots[1].connected);
  EXPECT_TRUE(connecting(1));

  click(w->lbld);
  w->flushChatLogs();
  // The log file is named from the bot number and the fixed day.
  QFile log(w->chatLogFolder() + "/" + ChatLog::fileName(1, day));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().endsWith("[13:05:09] Disconnected bot 1\n"));
}

// In English and in German, whose words are longer.
TEST_F(NewUser, CaptionsNeverTouchWhateverTheFontAndLanguage) {
  const QFont before = QApplication::font();
  QTranslator german;
  // The translator is loaded once, installed only for the German pass, and removed at the end
  // together with restoring the font.
  ASSERT_TRUE(german.load(QStringLiteral(DRAVEL_TRANSLATIONS_DIR "/dravel_de.qm")));
  for (const bool inGerman : {false, true}) {
    if (inGerman) QCoreApplication::installTranslator(&german);
    for (const int points : {9, 16, 28}) {
      const std::string where = std::to_string(points) + " pt" + (inGerman ? " in German" : "");
      QFont font = before;
      font.setPointSize(points);
      QApplication::setFont(font);  // the desktop's font
      open();
      EXPECT_EQ(w->lblc->text(), inGerman ? "&Verbinden" : "&Connect");
      QList<QRect> boxes;
      for (const char* name : {"lblc", "lbld", "lblo", "lblnb", "lblcb", "lblusers", "lblscripts"}) {
        const auto* caption = w->findChild<LabelButton*>(name);
        EXPECT_EQ(caption->font().pointSize(), points) << name;
        EXPECT_GT(caption->palette().color(caption->foregroundRole()).lightness(), 160) << name << " shows on black";
        // Each caption must be at least as wide as its size hint, so its text is not cut off.
        EXPECT_GE(caption->width(), caption->sizeHint().width()) << name << " at " << where;
        boxes << caption->geometry();
      }
      for (int i = 1; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].top(), boxes[0].top());
        // Neighbouring captions must be more than two space widths apart in the font in use.
        EXPECT_GT(boxes[i].left(), boxes[i - 1].right() + 2 * QFontMetrics(font).horizontalAdvance(' '))
            << "caption " << i << " at " << where;
      }
    }
  }
  QCoreApplication::removeTranslator(&german);
  QApplication::setFont(before);
}

TEST_F(NewUser, BotsSetToConnectOnStartConnectOnceTheWindowRuns) {
  const QByteArray file =
      "[1]\n" + kSetUp + "Connect on Start=True\n[2]\n" + kSetUp + "[3]\n" + kSetUp + "Connect on Start=True\n";
  writeIni(file);
  open();
  // Connect on Start must wait until the event loop runs, not happen while the window is being
  // built.
  EXPECT_FALSE(connecting(1)) << "not while the window is being built";
  QCoreApplication::processEvents();
  EXPECT_TRUE(connecting(1));
  EXPECT_FALSE(connecting(2));
  // Bot 3 logs on to the same server as bot 1: after the logon spacing.
  EXPECT_FALSE(connecting(3));
  EXPECT_TRUE(historyText(w->Bots[3]).endsWith("Waiting 2 s for the server's logon spacing...\r\n"))
      << historyText(w->Bots[3]).toStdString();
  // Waits up to ten seconds for the spacing to pass and bot 3 to start connecting.
  EXPECT_TRUE(waitUntil([&] { return connecting(3); }, 10000));
  // Connecting at start-up writes nothing to the file.
  EXPECT_EQ(readIni(), file);
}

// Connect goes through the logon spacing too; Disconnect while a bot waits its
// turn takes it out of the line, and a later Connect waits no more than it must.
TEST_F(NewUser, ABotWaitingItsTurnToLogOnIsDisconnectedAndConnectedAgain) {
  writeIni("[1]\n" + kSetUp + "[2]\n" + kSetUp);
  open();
  click(w->lblc);
  EXPECT_TRUE(connecting(1));
  w->mnucb1[2]->trigger();
  // Bot 2 uses the same server as bot 1, which has just begun its logon, so it has to wait its
  // turn.
  click(w->lblc);
  EXPECT_FALSE(connecting(2));
  EXPECT_TRUE(viewLines().contains("Waiting 2 s for the server's logon spacing..."))
      << viewLines().join('\n').toStdString();
  // Disconnecting while the bot waits takes it out of the queue for its turn.
  click(w->lbld);
  // Two seconds pass, the length of the wait announced above, and bot 2 still must not connect by
  // itself.
  runEventLoopFor(2000);
  EXPECT_FALSE(connecting(2)) << "a disconnected bot stays so";
  click(w->lblc);
  EXPECT_TRUE(connecting(2)) << "the spacing since bot 1 has passed";
}

}  // namespace
