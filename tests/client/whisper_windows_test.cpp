// SPDX-License-Identifier: GPL-3.0-or-later
// "Use whisper windows": a bot with it on shows each conversation by whisper
// on a tab of its own, whose input line whispers that user; off, whispers
// stay in the chat view.

#include "client/chat_view.h"
#include "client/whisper_windows.h"
#include "client_fixture.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

using namespace dravel;
using namespace clientkit;

namespace {

// Brings bot 1 online through openOnline with the ini's Whisper Window setting on or off, then
// emits whisper signals and checks where the text lands: in a conversation tab per account, or in
// the main chat view RTBc. Outgoing whispers are typed into a conversation's input line and
// compared byte for byte with chatPacket, which frames text behind a fixed two-byte header, a
// little-endian 16-bit total length and a trailing NUL.
QByteArray chatPacket(const QByteArray& text) {
  const qsizetype length = 4 + text.size() + 1;
  // The length counts the four header bytes and the NUL: for the 17-character "/w Bob what is it"
  // it is 22, written as 0x16 then 0x00.
  return QByteArray("\xFF\x0E", 2) + char(length & 0xFF) + char(length >> 8) + text + '\0';
}

struct WhisperWindowsTest : ClientTest {
  void openOnline(bool windows) {
    writeIni(windows ? "[1]\nWhisper Window=True\n" : "[1]\nWhisper Window=False\n");
    open();
    conn(1).setProduct("RATS");
    nets[0].bnet().raiseConnected();
    // Drains what the connection wrote so far, so each later takeWritten sees only what the test
    // itself caused.
    nets[0].bnet().takeWritten();
    emit conn(1).LoggedOnAs("Rowan", "Rowan", "RATS 0 0 0");
    nets[0].bnet().takeWritten();  // the friends list asked for at logon
    emit conn(1).JoinedChannel("Lobby", 0, false);
    w->Bots[1].connected = true;
    w->RTBc->clear();
  }
  QString conversationText(const QByteArray& account) const {
    // Conversations are looked up by bot number and account, and the tests pass accounts in lower
    // case, "bob" for Bob. Returns "(none)" when whisper windows are off or no such conversation
    // exists.
    WhisperConversation* c = w->whisperWindows() ? w->whisperWindows()->conversation(1, account) : nullptr;
    if (!c) return QStringLiteral("(none)");
    auto* view = c->findChild<QTextEdit*>(QStringLiteral("RTBw"));
    chat_view::settle(*view);
    return view->toPlainText().trimmed();
  }
  void whisper(const QByteArray& account, const QString& text) {
    auto* input = w->whisperWindows()->conversation(1, account)->findChild<QLineEdit*>(QStringLiteral("txtwhisper"));
    input->setText(text);
    QTest::keyClick(input, Qt::Key_Return);
  }
};

TEST_F(WhisperWindowsTest, EachConversationHasATabThatWhispersItsUser) {
  openOnline(true);
  emit conn(1).WhisperFromUser("Bob", 0, "psst", false);
  emit conn(1).WhisperFromUser("Ash", 0, "hello?", false);
  EXPECT_FALSE(w->RTBc->toPlainText().contains(u"psst")) << "not in the chat view";
  ASSERT_NE(w->whisperWindows(), nullptr);
  EXPECT_TRUE(w->whisperWindows()->isVisible());
  EXPECT_EQ(w->whisperWindows()->findChild<QTabWidget*>(QStringLiteral("tabwhispers"))->count(), 2);
  EXPECT_EQ(conversationText("bob"), QStringLiteral("From: Bob: psst"));

  whisper("bob", QStringLiteral("what is it"));
  EXPECT_EQ(nets[0].bnet().takeWritten(), chatPacket("/w Bob what is it")) << "through the component's chat";
  emit conn(1).WhisperToUser("Bob", 0, "what is it", 0, false);
  EXPECT_EQ(conversationText("bob"), QStringLiteral("From: Bob: psst\nTo: Bob: what is it"));
  EXPECT_EQ(conversationText("ash"), QStringLiteral("From: Ash: hello?"));
  EXPECT_FALSE(historyText(w->Bots[1]).contains(u"psst"));

  // A Diablo II character is one conversation with its account, whispered as *account.
  emit conn(1).WhisperFromUser("Hero*Bob", 0, "it's me", false);
  // Hero*Bob lands in the bob conversation rather than opening a tab of its own.
  EXPECT_TRUE(conversationText("bob").endsWith(u"it's me")) << conversationText("bob").toStdString();

  // Offline, nothing leaves and the conversation says so.
  w->Bots[1].connected = false;
  whisper("ash", QStringLiteral("still there?"));
  EXPECT_TRUE(nets[0].bnet().takeWritten().isEmpty());
  EXPECT_TRUE(conversationText("ash").endsWith(u"Bot 1 is not connected: not whispered."));
}

TEST_F(WhisperWindowsTest, UntickedWhispersStayInTheChatView) {
  openOnline(false);
  emit conn(1).WhisperFromUser("Bob", 0, "psst", false);
  emit conn(1).WhisperToUser("Bob", 0, "yes?", 0, false);
  EXPECT_EQ(w->whisperWindows(), nullptr);
  chat_view::settle(*w->RTBc);
  // The text is not trimmed here, so the newline after the last line is part of the expectation.
  EXPECT_EQ(w->RTBc->toPlainText(), QStringLiteral("From: Bob: psst\nTo: Bob: yes?\n"));
}

}  // namespace
