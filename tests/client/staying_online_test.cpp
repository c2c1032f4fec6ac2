// SPDX-License-Identifier: GPL-3.0-or-later
// Staying online in the window: every connected bot sends through its send
// queue, a typed line is echoed when it leaves, the input line counts the
// viewed bot's waiting lines, and "Reconnect on Disc" attaches the reconnection
// helper, whose tries and giving up appear as lines.

#include "client/chat_view.h"
#include "client/colours.h"
#include "client/label_button.h"
#include "client_fixture.h"

#include <quorvane/reconnector.h>

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

using namespace dravel;
using namespace clientkit;

namespace {

void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

struct StayingOnline : ClientTest {
  void type(const QString& line) {
    w->txtsend->setText(line);
    QTest::keyClick(w->txtsend, Qt::Key_Return);
  }
  // "" while the input line shows no count.
  QString waitingShown() const {
    const auto* label = w->findChild<QLabel*>(QStringLiteral("lblwaiting"));
    return label && !label->isHidden() ? label->text() : QString();
  }
  void logOn(int bot, const QByteArray& name) {
    nets[bot - 1].bnet().raiseConnected();
    emit conn(bot).LoggedOnAs(name, name, "RATS 0 0 0");
  }
};

TEST_F(StayingOnline, TypedLinesAreEchoedWhenTheyLeaveAndTheInputLineCountsThoseWaiting) {
  writeIni(
      "[1]\nServer=chat.example\nUsername=alice\nProduct=RATS\nLocal Hashing=False\n"
      "[2]\nServer=chat.example\nUsername=bob\nProduct=RATS\nLocal Hashing=False\n");
  open();
  click(w->lblnb);
  w->mnucb1[1]->trigger();
  click(w->lblc);
  EXPECT_TRUE(conn(1).SendQueue());
  EXPECT_EQ(conn(1).KeepAlive(), 480);
  logOn(1, "alice");
  nets[0].bnet().takeWritten();
  dravel::chat_view::clear(*w->RTBc);

  // The logon has not joined a channel on this connection: the lines wait.
  type("hello");
  type("/join elsewhere");
  EXPECT_TRUE(nets[0].bnet().written.isEmpty());
  EXPECT_EQ(view(), ChatLine{}) << "not echoed before it leaves";
  EXPECT_EQ(waitingShown(), "(2 waiting)");

  emit conn(1).QueuedLineSent("hello");
  emit conn(1).SendQueueChanged(1);
  emit conn(1).QueuedLineSent("/join elsewhere");
  emit conn(1).SendQueueChanged(0);
  dravel::chat_view::settle(*w->RTBc);
  EXPECT_EQ(view(), (ChatLine{{colours::SteelBlue, "alice"}, {colours::White, ": hello\r\n"}}));
  EXPECT_EQ(w->Bots[1].history().last(), (ChatLine{{colours::SteelBlue, "alice"}, {colours::White, ": hello\r\n"}}));
  EXPECT_EQ(waitingShown(), "");

  // Each bot has its own count; the input line shows the viewed one's.
  emit conn(2).SendQueueChanged(3);
  EXPECT_EQ(waitingShown(), "");
  w->mnucb1[2]->trigger();
  EXPECT_EQ(waitingShown(), "(3 waiting)");
  w->mnucb1[1]->trigger();
  EXPECT_EQ(waitingShown(), "");
}

// A line the full send queue refuses is one red line in the view, with its
// text, so nothing typed is lost from sight; the lines waiting stay as they were.
TEST_F(StayingOnline, ALineTheFullQueueRefusesIsOneLineInTheView) {
  writeIni("[1]\nServer=chat.example\nUsername=alice\nProduct=RATS\nLocal Hashing=False\n");
  open();
  click(w->lblc);
  logOn(1, "alice");
  for (qint32 i = 0; i < Quorvane::SendQueueLimit; ++i) conn(1).Send("paste " + QByteArray::number(i));
  dravel::chat_view::clear(*w->RTBc);
  type("one too many");
  dravel::chat_view::settle(*w->RTBc);
  EXPECT_EQ(view(),
            (ChatLine{{colours::Red, "Not sent, the send queue has no room (500 lines waiting): one too many\r\n"}}));
  EXPECT_EQ(w->Bots[1].waiting, Quorvane::SendQueueLimit);
}

TEST_F(StayingOnline, ReconnectOnDiscAttachesTheHelper) {
  writeIni("[1]\nServer=chat.example\nUsername=alice\nProduct=RATS\nReconnect on Disc=True\nLocal Hashing=False\n");
  open();
  click(w->lblc);
  quorvane::Reconnector* helper = w->reconnectorOf(1);
  ASSERT_NE(helper, nullptr);
  click(w->lblc);
  EXPECT_EQ(conn(1).findChildren<quorvane::Reconnector*>().size(), 1) << "one helper, however often Connect is clicked";

  // Lost in chat: the helper closes the sockets and sets its try; the window
  // leaves the component alone, whose Disconnect would drop the waiting lines.
  logOn(1, "alice");
  conn(1).Send("still waiting");
  dravel::chat_view::clear(*w->RTBc);
  nets[0].log.clear();
  nets[0].bnet().raiseError(10054, "reset");
  EXPECT_EQ(nets[0].log, (QStringList{"bnet close", "realm close", "bnls close", "bnet close"}));
  EXPECT_TRUE(helper->Waiting());
  EXPECT_EQ(w->Bots[1].waiting, 1);
  dravel::chat_view::settle(*w->RTBc);
  EXPECT_TRUE(w->RTBc->toPlainText().contains(
      QRegularExpression("Reconnecting in (8|9|10|11|12) seconds \\(try 1\\)\\.\\.\\.")))
      << w->RTBc->toPlainText().toStdString();

  // Disconnect stops it.
  click(w->lbld);
  EXPECT_FALSE(helper->Waiting());
  EXPECT_EQ(w->Bots[1].waiting, 0);

  emit helper->GaveUp("WrongPassword", "The chat server refused the password.");
  EXPECT_EQ(w->Bots[1].history().last(),
            wholeLine(colours::Red, "Not reconnecting: The chat server refused the password."));

  // Turned off in the settings, the next Connect detaches it.
  writeIni("[1]\nServer=chat.example\nUsername=alice\nProduct=RATS\nReconnect on Disc=False\n");
  click(w->lblc);
  EXPECT_EQ(w->reconnectorOf(1), nullptr);
}

}  // namespace
