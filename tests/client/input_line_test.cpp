// SPDX-License-Identifier: GPL-3.0-or-later
// The input line: chat echo, slash lines, the local commands in the window,
// the profile and options dialogs as the window opens them, and the typing aids.

#include "client/chat_view.h"
#include "client/colours.h"
#include "client/label_button.h"
#include "client_fixture.h"
#include "config/optionsfrm.h"
#include "kit/wait.h"
#include "tools/icmp_echo.h"
#include "tools/name_service.h"
#include "tools/profilefrm.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

using namespace dravel;
using namespace clientkit;

namespace {

// A literal with its zero bytes, without the terminator.
template <std::size_t N>
QByteArray raw(const char (&text)[N]) {
  // N counts the literal's terminator, so N - 1 drops only that final zero and keeps every
  // embedded one: raw("a\0b") is three bytes, where building from the pointer alone would stop
  // after "a".
  return QByteArray(text, N - 1);
}

QByteArray chatPacket(const QByteArray& text) {
  // The length field counts the two header bytes, itself, the text and the text's terminating
  // zero. For "hi" that is 4 + 2 + 1 = 7, written low byte first as 0x07 0x00.
  const qsizetype length = 4 + text.size() + 1;
  return QByteArray("\xFF\x0E", 2) + char(length & 0xFF) + char(length >> 8) + text + '\0';
}

// SetUp swaps in name lookup and echo sending that answer from fixed data, so no network is
// touched. TearDown passes empty values to both setters, so these answers do not reach other
// tests.
struct InputLine : ClientTest {
  QStringList echoes;

  void SetUp() override {
    // Only "multi.example", compared case-sensitively, resolves, to three addresses in a set
    // order. Any other name resolves to nothing, and every reverse lookup gives an empty string.
    setNameService({[](const QString& name) {
                      return name == u"multi.example"
                                 ? QList<Ipv4Address>{addressFromBytes(192, 0, 2, 3), addressFromBytes(192, 0, 2, 1),
                                                      addressFromBytes(10, 0, 0, 1)}
                                 : QList<Ipv4Address>{};
                    },
                    [](Ipv4Address) { return QString(); }});
    // Every echo is recorded as "address timeout" and answered as a success taking 3, the "3 ms"
    // that the ping result shows.
    setEchoSender([this](Ipv4Address a, const QByteArray&, qint32 timeout) {
      echoes << QStringLiteral("%1 %2").arg(dottedAddress(a)).arg(timeout);
      return EchoReply{kEchoSuccess, 3};
    });
  }
  void TearDown() override {
    setNameService({});
    setEchoSender({});
  }

  // Bot 1 connected to the chat server, logged on as `name` when one is given.
  void openConnected(const QByteArray& name = {}) {
    open();
    for (Quorvane* c : w->conn) c->setProduct("RATS");
    nets[0].bnet().raiseConnected();
    nets[0].bnet().takeWritten();
    // The logon signal is only emitted for a non-empty name. Without it the bot has no name, which
    // the beforeLogon case relies on.
    if (!name.isEmpty()) emit conn(1).LoggedOnAs(name, name, "RATS 0 0 0");
    // The output is drained again after logon, so each later sent() holds only what the typed line
    // produced.
    nets[0].bnet().takeWritten();  // the friends list asked for at logon
    // The view is emptied so view() compares only the output of the test's own actions.
    w->RTBc->clear();
  }
  void type(const QString& line) {
    w->txtsend->setText(line);
    // Pressing Return runs the same send path a user triggers, including clearing the box.
    QTest::keyClick(w->txtsend, Qt::Key_Return);
  }
  QByteArray sent() { return nets[0].bnet().takeWritten(); }
  profilefrm* profile() const { return w->ProfileForm.data(); }
};

TEST_F(InputLine, ChatLinesAreSentEchoedAndRecorded) {
  struct Case {
    const char* name;
    const char* line;
    const char* myName;
    bool timestamps;
    ChatLine shown;
  };
  const Case cases[] = {
      {"loggedOn",
       "hello there",
       "alice",
       false,
       {{colours::SteelBlue, "alice"}, {colours::White, ": hello there\r\n"}}},
      {"withTimestamps",
       "hi",
       "alice",
       true,
       {{colours::White, kStamp}, {colours::SteelBlue, "alice"}, {colours::White, ": hi\r\n"}}},
      {"beforeLogon", "early", "", false, {{colours::White, ": early\r\n"}}},
      {"emptyLine", "", "bob", false, {{colours::SteelBlue, "bob"}, {colours::White, ": \r\n"}}},
  };
  for (const Case& c : cases) {
    // Each case rebuilds the window and the networks, so a name logged on in one case cannot carry
    // into the next.
    w.reset();
    nets.clear();
    openConnected(c.myName);
    w->Settings[1].DisplayTimestamp = c.timestamps;
    type(QString::fromUtf8(c.line));
    EXPECT_EQ(w->txtsend->text(), QString()) << c.name;
    EXPECT_EQ(sent(), chatPacket(c.line)) << c.name;
    // The name is drawn in SteelBlue and the rest in White. Before logon the name run is left out
    // entirely, leaving only ": early".
    EXPECT_EQ(view(), c.shown) << c.name;
    const QList<ChatLine>& history = w->Bots[1].history();
    ASSERT_GE(history.size(), 2) << c.name;
    // History always gets two entries per chat line, a stamp line and then the name with the text,
    // whether or not the view shows timestamps.
    EXPECT_EQ(history[history.size() - 2], (ChatLine{{colours::White, kStamp}})) << c.name;
    EXPECT_EQ(history.last(), (ChatLine{{colours::SteelBlue, QString::fromUtf8(c.myName)},
                                        {colours::White, QStringLiteral(": %1\r\n").arg(QString::fromUtf8(c.line))}}))
        << c.name;
  }
}

TEST_F(InputLine, SlashLinesGoToTheServerUnlessLocal) {
  openConnected("alice");
  // The size is taken after logon, so the final count check sees only what the local commands
  // added.
  const qsizetype history = w->Bots[1].history().size();
  struct Case {
    const char* line;
    QByteArray sent;
    ChatLine shown;
  };
  // Commands the server handles go out as chat packets with nothing shown. "/profile " with a
  // space sends nothing, and neither does /tracert. "Multi.Example" finds no address, because the
  // lookup compares case, so it is reported dead without any echo. /nslookup lists every address
  // in lookup order, while /dns shows only the first.
  const Case cases[] = {
      {"/join x", chatPacket("/join x"), {}},
      {"/ping", chatPacket("/ping"), {}},
      {"/profile", chatPacket("/profile"), {}},
      {"/profile ", {}, {}},
      {"/tracert somewhere.example", {}, {}},
      {"/PING Multi.Example", {}, {{colours::SteelBlue, "Multi.Example is dead or unresponsive.\r\n"}}},
      {"/ping 192.0.2.9", {}, {{colours::SteelBlue, "192.0.2.9 returned a ping time of: 3 ms.\r\n"}}},
      {"/nslookup multi.example",
       {},
       {{colours::SteelBlue, "Resolved multi.example to 192.0.2.3, 192.0.2.1, 10.0.0.1\r\n"}}},
      {"/dns multi.example", {}, {{colours::SteelBlue, "Resolved multi.example to 192.0.2.3\r\n"}}},
  };
  // Counts the cases that produce a result line, for the history check after the loop.
  int outputs = 0;
  for (const Case& c : cases) {
    w->RTBc->clear();
    type(QString::fromUtf8(c.line));
    EXPECT_EQ(sent(), c.sent) << c.line;
    if (!c.shown.isEmpty()) {
      ++outputs;
      // Results reach the view later than the key press, so the test waits for text before
      // comparing.
      EXPECT_TRUE(waitUntil([this] { return !w->RTBc->toPlainText().isEmpty(); })) << c.line;
    }
    EXPECT_EQ(view(), c.shown) << c.line;
  }
  // Each result adds two history entries, a stamp and its line, so three results add six.
  EXPECT_EQ(w->Bots[1].history().size(), history + 2 * outputs) << "a result is the bot's line, with its time";
  // Only the numeric ping reached the echo sender, and it did so with a timeout of 1000.
  EXPECT_EQ(echoes, QStringList(QStringLiteral("192.0.2.9 1000")));

  // A result ends its line: what follows starts a line of its own.
  w->RTBc->clear();
  type(QStringLiteral("/ping 192.0.2.9"));
  ASSERT_TRUE(waitUntil([this] { return !w->RTBc->toPlainText().isEmpty(); }));
  type(QStringLiteral("after"));
  dravel::chat_view::settle(*w->RTBc);  // the line typed during the result's frame is drawn with the next one
  // "alice" shares the SteelBlue run with the result only because the colours match. The result's
  // CR LF comes first, so the name starts a new line.
  EXPECT_EQ(view(), (ChatLine{{colours::SteelBlue, "192.0.2.9 returned a ping time of: 3 ms.\r\nalice"},
                              {colours::White, ": after\r\n"}}));
}

// The request carries the account name and the three profile keys, each ending in a zero byte. The
// dialog exists at once but stays hidden until the answers arrive.
TEST_F(InputLine, ProfileOfAnotherAccountOpensReadOnly) {
  openConnected("alice");
  type(QStringLiteral("/profile Someone"));
  const QByteArray request = sent();
  EXPECT_EQ(quint8(request.at(1)), 0x26);
  EXPECT_TRUE(request.contains(raw("Someone\0profile\\sex\0profile\\location\0profile\\description\0")));
  ASSERT_NE(profile(), nullptr);
  EXPECT_FALSE(profile()->isVisible());
  EXPECT_EQ(w->ProfileUser, QStringLiteral("Someone"));

  emit conn(1).KeyReturn("profile\\sex", "?");
  emit conn(1).KeyReturn("profile\\location", "Far");
  // Two of the three answers are not enough; the description's answer is the one that shows the
  // dialog.
  EXPECT_FALSE(profile()->isVisible());
  emit conn(1).KeyReturn("profile\\description", "Hi\r\nthere");
  EXPECT_TRUE(profile()->isVisible());
  EXPECT_FALSE(profile()->editable());
  // The description keeps its CR LF exactly as it arrived.
  EXPECT_EQ(profile()->description(), QStringLiteral("Hi\r\nthere"));
  profile()->close();
}

TEST_F(InputLine, OwnProfileInAnotherCaseIsEditableAndSetWritesThroughTheAnsweringBot) {
  // Logged on as "Alice" and asking for "ALICE": the names are compared without case, so the
  // dialog opens editable.
  openConnected("Alice");
  type(QStringLiteral("/profile ALICE"));
  sent();
  emit conn(1).KeyReturn("profile\\sex", "");
  emit conn(1).KeyReturn("profile\\location", "Here");
  emit conn(1).KeyReturn("profile\\description", "Me");
  ASSERT_TRUE(profile()->editable());
  EXPECT_EQ(profile()->BotID, 0);

  QPointer<profilefrm> dialog = profile();
  QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdset")), Qt::LeftButton);
  const QByteArray writes = sent();
  const QByteArray expected[] = {raw("ALICE\0profile\\sex\0\0"), raw("ALICE\0profile\\location\0Here\0"),
                                 raw("ALICE\0profile\\description\0Me\0")};
  // Each key must be found strictly after the position of the previous one. This checks the three
  // writes in order, and because the first must lie past 0 it also rejects -1 for a missing key.
  qsizetype at = 0;
  for (const QByteArray& key : expected) {
    const qsizetype found = writes.indexOf(key, at);
    EXPECT_GT(found, at) << key.toStdString();
    at = found;
  }
  // Exactly three writes go out, one per key.
  EXPECT_EQ(writes.count("\xFF\x27"), 3);
  // Deferred deletes are run so the closed dialog is really gone and the QPointer reads null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
}

TEST_F(InputLine, OnlyTheLatestProfileCommandGetsTheAnswers) {
  openConnected("alice");
  // Two commands before any answer: both create a dialog, but only the later one is kept as the
  // target.
  type(QStringLiteral("/profile first"));
  QPointer<profilefrm> first = profile();
  type(QStringLiteral("/profile second"));
  QPointer<profilefrm> second = profile();
  ASSERT_NE(first, second);
  emit conn(1).KeyReturn("profile\\sex", "x");
  emit conn(1).KeyReturn("profile\\location", "y");
  emit conn(1).KeyReturn("profile\\description", "z");
  // The first dialog was never shown, so it is removed once deferred deletes run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull()) << "a dialog that never showed is not kept";
  ASSERT_FALSE(second.isNull());
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(second->AccountName, QStringLiteral("second"));

  // A shown dialog stays as it is when the next command comes.
  type(QStringLiteral("/profile third"));
  // This answer belongs to the dialog for "third", so the visible dialog for "second" keeps "z".
  emit conn(1).KeyReturn("profile\\description", "other");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(second.isNull());
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(second->description(), QStringLiteral("z"));
  EXPECT_EQ(profile()->AccountName, QStringLiteral("third"));
  second->close();
  profile()->close();
}

TEST_F(InputLine, OptionsOpensOneDialogForTheViewedBotAndOkUpdatesMemory) {
  // Two bots, each with its own Anti-Idle, so the test can show that an edit touches only one of
  // them.
  writeIni("[1]\nAnti-Idle=one\n[2]\nProduct=RTSJ\nAnti-Idle=old\n");
  open();
  w->lblnb_Click();
  // The view is switched to bot 2 before the options button is clicked, and the dialog takes that
  // bot's ID.
  w->mnucb1_Click(2);
  QTest::mouseClick(w->lblo, Qt::LeftButton);
  QPointer<optionsfrm> dialog = w->optionsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->BotID, 2);
  EXPECT_TRUE(dialog->isVisible());
  QTest::mouseClick(w->lblo, Qt::LeftButton);
  EXPECT_EQ(w->optionsDialog(), dialog) << "clicking again for the same bot brings the open dialog forward";

  // Opened again while another bot is shown: the dialog is the shown bot's.
  w->mnucb1_Click(1);
  // With bot 1 viewed, a click closes bot 2's dialog and opens one for bot 1.
  QTest::mouseClick(w->lblo, Qt::LeftButton);
  EXPECT_TRUE(dialog.isNull()) << "one dialog at a time";
  optionsfrm* first = w->optionsDialog();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->BotID, 1);
  auto* idle = first->findChild<QLineEdit*>(QStringLiteral("txtidle"));
  EXPECT_EQ(idle->text(), QStringLiteral("one"));
  idle->setText(QStringLiteral("first"));
  QTest::mouseClick(first->findChild<QPushButton*>(QStringLiteral("cmdok")), Qt::LeftButton);
  EXPECT_EQ(w->Settings[1].AntiIdle, QStringLiteral("first"));
  EXPECT_EQ(w->Settings[2].AntiIdle, QStringLiteral("old"));
  // The file keeps its section order, and only bot 1's value changes on disk.
  EXPECT_TRUE(readIni().contains("[1]\nAnti-Idle=first\n[2]\nProduct=RTSJ\nAnti-Idle=old\n"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // After OK and the deferred deletes, the window holds no dialog.
  EXPECT_EQ(w->optionsDialog(), nullptr);

  w->mnucb1_Click(2);
  QTest::mouseClick(w->lblo, Qt::LeftButton);
  ASSERT_NE(w->optionsDialog(), nullptr);
  w->optionsDialog()->findChild<QLineEdit*>(QStringLiteral("txtidle"))->setText(QStringLiteral("new"));
  QTest::mouseClick(w->optionsDialog()->findChild<QPushButton*>(QStringLiteral("cmdok")), Qt::LeftButton);
  EXPECT_EQ(w->Settings[2].AntiIdle, QStringLiteral("new"));
  // Bot 2's Product from the file survives the edit.
  EXPECT_EQ(w->Settings[2].Product, QStringLiteral("RTSJ"));

  QTest::mouseClick(w->lblo, Qt::LeftButton);
  ASSERT_NE(w->optionsDialog(), nullptr);
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w->optionsDialog(), nullptr) << "closing the window closes the dialog";
}

// Recall is kept per bot: the line typed while bot 2 was viewed never shows up in bot 1's list.
TEST_F(InputLine, UpAndDownRecallThisBotsLines) {
  openConnected("alice");
  type(QStringLiteral("one"));
  type(QStringLiteral("/join two"));
  w->lblnb_Click();
  w->mnucb1_Click(2);
  type(QStringLiteral("other bot"));
  w->mnucb1_Click(1);
  w->txtsend->setText(QStringLiteral("draft"));
  QTest::keyClick(w->txtsend, Qt::Key_Up);
  EXPECT_EQ(w->txtsend->text(), QStringLiteral("/join two"));
  QTest::keyClick(w->txtsend, Qt::Key_Up);
  EXPECT_EQ(w->txtsend->text(), QStringLiteral("one"));
  QTest::keyClick(w->txtsend, Qt::Key_Up);
  // Up at the oldest line stays there.
  EXPECT_EQ(w->txtsend->text(), QStringLiteral("one"));
  QTest::keyClick(w->txtsend, Qt::Key_Down);
  QTest::keyClick(w->txtsend, Qt::Key_Down);
  // Two Downs come back past the newest line to the draft that was in the box before recall began.
  EXPECT_EQ(w->txtsend->text(), QStringLiteral("draft"));
}

TEST_F(InputLine, TabCompletesNamesFromTheUserList) {
  openConnected("alice");
  // Two names start with z, in different cases, so Tab has two matches to cycle through.
  for (const char* name : {"Zed", "zack", "Amy"}) emit conn(1).UserInChannel(name, 0, "", 0, "RATS", false);
  w->txtsend->setFocus();
  w->txtsend->setText(QStringLiteral("hi z"));
  QTest::keyClick(w->txtsend, Qt::Key_Tab);
  const QString first = w->txtsend->text();
  QTest::keyClick(w->txtsend, Qt::Key_Tab);
  const QString second = w->txtsend->text();
  // The order of the two completions is not fixed, so they are compared as a set.
  EXPECT_EQ(QSet<QString>({first, second}), QSet<QString>({QStringLiteral("hi Zed"), QStringLiteral("hi zack")}));
  // The cursor is left at the end of the completed name.
  EXPECT_EQ(w->txtsend->cursorPosition(), second.size());
  EXPECT_TRUE(w->txtsend->hasFocus() || !QApplication::focusWidget()) << "Tab stays in the input line";

  // At the start of the line Tab completes the word there, once.
  w->txtsend->setText(QStringLiteral("z z"));
  // At position 0 the word under the cursor is the first "z". It becomes "Zed", the cursor lands
  // after it at 3, and the second "z" is left alone.
  w->txtsend->setCursorPosition(0);
  QTest::keyClick(w->txtsend, Qt::Key_Tab);
  EXPECT_EQ(w->txtsend->text(), QStringLiteral("Zed z"));
  EXPECT_EQ(w->txtsend->cursorPosition(), 3);
}

TEST_F(InputLine, WebAddressesInChatAreLinksThatOpenWhenClicked) {
  openConnected("alice");
  QList<QUrl> opened;
  // Clicked links are recorded instead of being opened.
  w->setLinkOpener([&](const QUrl& url) { opened << url; });
  emit conn(1).UserTalk("bob", 0, "see https://example.com/page. <b>not bold</b>", 0, false);
  const QString text = w->RTBc->toPlainText();
  // The markup arrives as plain text and is shown literally, not as bold.
  EXPECT_TRUE(text.contains(QStringLiteral("see https://example.com/page. <b>not bold</b>"))) << text.toStdString();

  const int at = int(text.indexOf(QStringLiteral("example.com")));
  QTextCursor cursor(w->RTBc->document());
  cursor.setPosition(at + 1);
  // The trailing full stop is not part of the link.
  EXPECT_EQ(cursor.charFormat().anchorHref(), QStringLiteral("https://example.com/page"));
  cursor.setPosition(int(text.indexOf(QStringLiteral("not bold"))) + 1);
  EXPECT_FALSE(cursor.charFormat().isAnchor());

  // The click lands at the centre of the cursor rectangle two characters into "example.com",
  // inside the link.
  cursor.setPosition(at + 2);
  const QPoint point = w->RTBc->cursorRect(cursor).center();
  QTest::mouseClick(w->RTBc->viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("https://example.com/page"))}));
}

}  // namespace
