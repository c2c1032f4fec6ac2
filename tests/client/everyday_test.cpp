// SPDX-License-Identifier: GPL-3.0-or-later
// The window in daily use: settings files of the classic programs kept byte for
// byte, the BNLS field, look-ups and pings that never hold up the window, chat
// logs, unread marks and the window title.

#include "client/chat_log.h"
#include "client/colours.h"
#include "client/label_button.h"
#include "client_fixture.h"
#include "config/optionsfrm.h"
#include "kit/wait.h"
#include "tools/icmp_echo.h"
#include "tools/name_service.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QTextEdit>

using namespace dravel;
using namespace clientkit;

namespace {

// Unlike Presentation it does not open in SetUp, so a test can write its settings file before
// open().
struct Everyday : ClientTest {
  void type(const QString& line) {
    w->txtsend->setText(line);
    // Return sends the line, as a user would.
    QTest::keyClick(w->txtsend, Qt::Key_Return);
  }
  // Options for the viewed bot: `edit` changes its boxes, then OK.
  void editOptions(const std::function<void(optionsfrm&)>& edit) {
    // The options button opens the dialog for the shown bot; the ASSERT ends only this helper, not
    // the test.
    QTest::mouseClick(w->lblo, Qt::LeftButton);
    optionsfrm* dialog = w->optionsDialog();
    ASSERT_NE(dialog, nullptr);
    edit(*dialog);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdok")), Qt::LeftButton);
    // The dialog is deleted later; handling deferred deletes now keeps a closed dialog from
    // lingering into the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void setText(optionsfrm& dialog, const char* box, const QString& text) {
    // Boxes are found by object name, e.g. "txtserver", "txtchan" or "txtbnls".
    dialog.findChild<QLineEdit*>(QLatin1String(box))->setText(text);
  }
  // A chat event as the server would raise it for bot n.
  void simulate(int bot, QByteArray type, QByteArray text, const QByteArray& name) {
    conn(bot).SimulateEvent(0, type, text, name, 0, 0);
  }
  // The path of bot n's log for the given day, inside the window's log folder.
  QString logFile(int bot, QDate day) const { return w->chatLogFolder() + "/" + ChatLog::fileName(qint16(bot), day); }
};

// As the classic programs leave it: Windows-1252 text, CRLF line ends, comments,
// keys of their own, every key of their time and none of ours.
const QByteArray kClassicIni =
    "; written by hand\r\n"
    "[1]\r\n"
    "CD-Key=1234567890123\r\n"
    "Server=useast.example\r\n"
    "Product=RATS\r\n"
    "Password=s\xE9same\r\n"
    "Username=Ren\xE9\r\n"
    "Home Channel=Caf\xE9 Cr\xE8me\r\n"
    "Realm=\r\n"
    "Realm Char=\r\n"
    "LoD CD-Key=\r\n"
    "Anti-Idle=/me r\xEAve\r\n"
    "Connect to Realm=0\r\n"
    "Download Ads=False\r\n"
    "Display timestamp=-1\r\n"
    "Enter/Leave notices=true\r\n"
    "Reconnect on Disc=False\r\n"
    "Whisper Window=False\r\n"
    "Colour Scheme=Night\r\n"
    "; a note about bot 2\r\n"
    "[2]\r\n"
    "Server=euro.example\r\n";

TEST_F(Everyday, AClassicConfigIniKeepsItsBytesThroughStartUpAndASaveOfOneKey) {
  writeIni(kClassicIni);
  open();
  // Read as Windows-1252, "Caf\xE9 Cr\xE8me" becomes "Café Crème".
  EXPECT_EQ(w->Settings[1].HomeChannel, QStringLiteral("Caf\u00e9 Cr\u00e8me"));
  EXPECT_EQ(readIni(), kClassicIni) << "start-up changes nothing";

  editOptions([](optionsfrm& dialog) { setText(dialog, "txtserver", QStringLiteral("uswest.example")); });
  QByteArray expected = kClassicIni;
  // Saving one changed box rewrites only its line; comments, CRLF ends and keys of other programs
  // stay.
  expected.replace("Server=useast.example", "Server=uswest.example");
  EXPECT_EQ(readIni(), expected) << "only the changed key changes";

  editOptions([](optionsfrm& dialog) { setText(dialog, "txtchan", QStringLiteral("R\u00e9gion")); });
  // "Région" is written back as the single byte \xE9, the file's code page, not as UTF-8.
  expected.replace("Home Channel=Caf\xE9 Cr\xE8me", "Home Channel=R\xE9gion");
  EXPECT_EQ(readIni(), expected) << "a new value goes in in the file's own code page";
}

TEST_F(Everyday, ClearingTheBNLSFieldGoesBackToTheDefaultServer) {
  writeIni("[1]\nServer=127.0.0.1\nUsername=alice\n");
  open();
  // The connect button is what hands the BNLS field to the connection.
  editOptions([](optionsfrm& dialog) { setText(dialog, "txtbnls", QStringLiteral("127.0.0.1:9367")); });
  QTest::mouseClick(w->lblc, Qt::LeftButton);
  EXPECT_EQ(conn(1).BNLSServer(), "127.0.0.1:9367");

  // An empty field sends the connection back to DefaultBNLSServer instead of an empty address.
  editOptions([](optionsfrm& dialog) { setText(dialog, "txtbnls", QString()); });
  QTest::mouseClick(w->lblc, Qt::LeftButton);
  EXPECT_EQ(conn(1).BNLSServer(), Quorvane::DefaultBNLSServer);
}

// A name service and an echo that wait until the test lets them answer.
struct SlowNetwork : Everyday {
  // `started` counts calls that have begun; `answer` holds each back until the test releases it.
  QSemaphore started;
  QSemaphore answer;

  void SetUp() override {
    setNameService({[this](const QString& name) {
                      started.release();
                      // The 5-second cap keeps a worker from blocking forever.
                      answer.tryAcquire(1, 5000);  // never forever, whatever the code under test does
                      return name == u"slow.example" ? QList<Ipv4Address>{addressFromBytes(192, 0, 2, 7)}
                                                     : QList<Ipv4Address>{};
                    },
                    {}});
    setEchoSender([this](Ipv4Address, const QByteArray&, qint32) {
      started.release();
      answer.tryAcquire(1, 5000);
      // Every echo succeeds with a time of 4 ms.
      return EchoReply{kEchoSuccess, 4};
    });
  }
  void TearDown() override {
    // Releasing answers first lets any worker still waiting finish before the window is destroyed
    // and the services are removed.
    answer.release(10);
    w.reset();
    setNameService({});
    setEchoSender({});
  }
};

TEST_F(SlowNetwork, PingAndDnsLeaveTheWindowAndEveryBotGoingAndAnswerTheBotThatAsked) {
  open();
  w->lblnb_Click();
  w->mnucb1_Click(1);
  w->RTBc->clear();
  type(QStringLiteral("/dns slow.example"));
  type(QStringLiteral("/ping 192.0.2.8"));
  // Both workers are blocked inside the fakes, and the view is still empty because neither has
  // answered.
  ASSERT_TRUE(waitUntil([this] { return started.available() == 2; })) << "both are under way";
  EXPECT_TRUE(w->RTBc->toPlainText().isEmpty()) << "no answer yet, and the window went on";

  // While they wait, the user looks at bot 2 and its chat goes on.
  w->mnucb1_Click(2);
  simulate(2, "talk", "still here", "Bob");
  EXPECT_TRUE(w->RTBc->toPlainText().contains(QStringLiteral("Bob: still here")));

  answer.release(2);
  // Four entries: a stamp and a line for each answer, stored on bot 1, the bot that asked.
  ASSERT_TRUE(waitUntil([this] { return w->Bots[1].history().size() == 4; }));
  const QList<ChatLine>& history = w->Bots[1].history();
  EXPECT_EQ(history[0], (ChatLine{{colours::White, kStamp}}));
  EXPECT_EQ(history[2], (ChatLine{{colours::White, kStamp}}));
  // Compared as a set, because the two answers may finish in either order.
  EXPECT_EQ((QSet<QString>{history[1].value(0).text, history[3].value(0).text}),
            (QSet<QString>{"Resolved slow.example to 192.0.2.7\r\n", "192.0.2.8 returned a ping time of: 4 ms.\r\n"}))
      << "the answers are bot 1's lines, each with its time";
  EXPECT_FALSE(w->RTBc->toPlainText().contains(QStringLiteral("Resolved"))) << "bot 2 is shown: not in its view";
  // The ping time is also kept in PingTime.
  EXPECT_EQ(PingTime, 4);

  w->mnucb1_Click(1);
  EXPECT_TRUE(w->RTBc->toPlainText().contains(QStringLiteral("Resolved slow.example to 192.0.2.7\n")));
}

TEST_F(Everyday, ChatGoesToTheBotsLogFileOfTheDay) {
  writeIni("[1]\nUsername=alice\n[2]\nChat Logs=False\n");
  open();
  const QDate day(2026, 3, 4);
  // A fixed day makes the log file's name predictable.
  w->setChatLogDay([day] { return day; });
  w->lblnb_Click();
  w->mnucb1_Click(1);
  emit conn(1).LoggedOnAs("alice", "alice", "RATS 0 0 0");
  emit conn(1).JoinedChannel("Caf\xC3\xA9", 0, false);
  emit conn(1).UserTalk("Bob", 0, "h\xC3\xA9llo", 0, false);
  type(QStringLiteral("hi Bob"));
  // Bot 2 has "Chat Logs=False", so its talk must not create a file.
  simulate(2, "talk", "not logged", "Zed");
  // Lines are buffered; flushChatLogs writes them out before the file is read.
  w->flushChatLogs();

  QFile log(logFile(1, day));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << log.fileName().toStdString();
  EXPECT_EQ(QString::fromUtf8(log.readAll()), QStringLiteral("[13:05:09] Joined Private Channel: Caf\u00e9\n"
                                                             "[13:05:09] Bob: h\u00e9llo\n"
                                                             "[13:05:09] alice: hi Bob\n"));
  EXPECT_FALSE(QFile::exists(logFile(2, day))) << "bot 2 keeps no log";

  // A new day, a new file.
  const QDate next = day.addDays(1);
  w->setChatLogDay([next] { return next; });
  emit conn(1).UserTalk("Bob", 0, "morning", 0, false);
  w->flushChatLogs();
  QFile nextLog(logFile(1, next));
  ASSERT_TRUE(nextLog.open(QIODevice::ReadOnly));
  EXPECT_EQ(nextLog.readAll(), QByteArray("[13:05:09] Bob: morning\n"));
  // Setting the first day back sends the line written at close to the first file.
  w->setChatLogDay([day] { return day; });

  // What is still buffered is written when the window closes.
  emit conn(1).UserTalk("Bob", 0, "bye", 0, false);
  // Closing and destroying the window writes what is still buffered; the file opened earlier is
  // read again from the start.
  w->close();
  w.reset();
  log.seek(0);
  EXPECT_TRUE(log.readAll().endsWith("[13:05:09] Bob: bye\n"));
}

TEST_F(Everyday, ALogFolderThatCannotBeWrittenGivesOneClearLine) {
  open();
  // A file where the folder should be: not even root can make the folder.
  QFile blocker(dir.filePath(QStringLiteral("blocked")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  w->setChatLogFolder(dir.filePath(QStringLiteral("blocked/logs")));
  emit conn(1).UserTalk("Bob", 0, "one", 0, false);
  emit conn(1).UserTalk("Bob", 0, "two", 0, false);
  // Events are processed around the flush so any report of the failure reaches the view before it
  // is read.
  QCoreApplication::processEvents();
  w->flushChatLogs();
  QCoreApplication::processEvents();

  const QString text = w->RTBc->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("Bob: one\nBob: two\n"))) << "the chat itself is not lost";
  // Two lines failed to reach the log, yet the error is reported once.
  EXPECT_EQ(text.count(QStringLiteral("Chat log not written")), 1) << text.toStdString();
  EXPECT_TRUE(text.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("blocked/logs")))))
      << text.toStdString();
  // The error is the last thing in bot 1's history, in red.
  EXPECT_EQ(historyRuns(w->Bots[1]).last().colour, colours::Red);
}

TEST_F(Everyday, ABotNotShownIsMarkedUntilShown) {
  open();
  w->lblnb_Click();
  w->mnucb1_Click(1);
  // The menu entry keeps the mark in its "unread" property as the enum's integer.
  const auto marked = [this](int bot) { return w->mnucb1[bot]->property("unread").toInt(); };
  emit conn(1).UserTalk("Bob", 0, "to the shown bot", 0, false);
  EXPECT_EQ(w->unreadMark(1), Mainfrm::Unread::None);
  EXPECT_EQ(w->lblcb->text(), QStringLiteral("Change &Bot"));

  // Logging bot 2 on as "Me" sets the name that counts as attention in its chat.
  emit conn(2).LoggedOnAs("Me", "Me", "RATS 0 0 0");
  emit conn(2).UserTalk("Bob", 0, "hello all", 0, false);
  EXPECT_EQ(w->unreadMark(2), Mainfrm::Unread::Chat);
  EXPECT_EQ(marked(2), int(Mainfrm::Unread::Chat));
  EXPECT_FALSE(w->mnucb1[2]->icon().isNull());
  EXPECT_FALSE(w->mnucb1[2]->font().bold());
  EXPECT_NE(w->lblcb->text(), QStringLiteral("Change &Bot")) << "the closed menu's button shows it too";

  struct Case {
    const char* event;
    const char* text;
    Mainfrm::Unread mark;
  };
  // "mine", "lumen" and "meme" contain "me" only inside other words and stay Chat; "me," and "ME"
  // stand as whole words in any case and mark Attention; a whisper marks Attention whatever it
  // says.
  const Case cases[] = {
      {"talk", "nobody said mine", Mainfrm::Unread::Chat},
      {"talk", "lumen and meme say nothing", Mainfrm::Unread::Chat},
      {"talk", "hey me, are you there?", Mainfrm::Unread::Attention},
      {"emote", "waves at ME", Mainfrm::Unread::Attention},
      {"whisperfrom", "psst", Mainfrm::Unread::Attention},
  };
  for (const Case& c : cases) {
    // Showing bot 2 and then bot 1 clears its mark before each case.
    w->mnucb1_Click(2);
    w->mnucb1_Click(1);
    EXPECT_EQ(w->unreadMark(2), Mainfrm::Unread::None);
    simulate(2, c.event, c.text, "Bob");
    EXPECT_EQ(w->unreadMark(2), c.mark) << c.text;
    // Only Attention makes the menu entry bold.
    EXPECT_EQ(w->mnucb1[2]->font().bold(), c.mark == Mainfrm::Unread::Attention) << c.text;
  }

  w->mnucb1_Click(2);
  EXPECT_EQ(marked(2), int(Mainfrm::Unread::None));
  EXPECT_TRUE(w->mnucb1[2]->icon().isNull());
  EXPECT_EQ(w->lblcb->text(), QStringLiteral("Change &Bot"));
}

TEST_F(Everyday, TheTitleNamesTheShownBotAndItsChannel) {
  writeIni("[2]\nUsername=second\n");
  open();
  // Before any logon the title names the bot by number.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Bot 1 - Dravel"));
  emit conn(1).LoggedOnAs("alice", "alice", "RATS 0 0 0");
  emit conn(1).JoinedChannel("Town Square", 0, false);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("alice in Town Square - Dravel"));
  w->lblnb_Click();
  w->mnucb1_Click(2);
  // Bot 2 never logged on, so its title uses the username from the settings file.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("second - Dravel"));
  w->mnucb1_Click(1);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("alice in Town Square - Dravel"));
  emit conn(1).BnetDisconnected();
  // After a disconnect the title drops the channel and keeps the name.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("alice - Dravel"));
}

TEST_F(Everyday, TheEmptyWindowExplainsItself) {
  open();
  EXPECT_EQ(w->RTBc->placeholderText(), Mainfrm::setUpHint());
  EXPECT_TRUE(w->RTBc->placeholderText().contains(QStringLiteral("--demo")));
  EXPECT_FALSE(w->txtsend->placeholderText().isEmpty());
  // The pixel at each box's left edge, half-way down, must differ from black, so the border shows
  // against a black window.
  for (QWidget* box : std::initializer_list<QWidget*>{w->RTBc, w->txtchan, w->lstusers, w->txtsend}) {
    EXPECT_NE(box->grab().toImage().pixelColor(0, box->height() / 2), QColor(Qt::black))
        << box->objectName().toStdString() << ": its edge shows on the black window";
  }
}

}  // namespace
