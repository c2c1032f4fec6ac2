// SPDX-License-Identifier: GPL-3.0-or-later
// Text said on someone else's behalf never reaches the server as a command:
// every way of cutting a long text, every blank a server might drop before a
// `/`, through the splitter alone and through the real send queue.

#include "flow/chat_text.h"
#include "flow/send_queue.h"
#include "flow/send_rule.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Blanks a server might drop before reading a command: spaces, a tab, a NUL,
// no-break spaces (UTF-8 and Windows-1252), zero-width and ideographic spaces.
const QByteArray kBlanks[] = {
    " ",
    "   ",
    "\t",
    QByteArray("\0", 1),
    "\xC2\xA0",
    "\xA0",
    "\xE2\x80\x8B",
    "\xE3\x80\x80",
    "\xEF\xBB\xBF",
    "\r\n",
    "\xE2\x80\xA8 ",
};

// The pieces a text leaves as through the send queue, on a clock that lets each go.
QByteArrayList throughQueue(const QByteArray& text) {
  SendQueue queue;
  EXPECT_TRUE(queue.appendText(text));
  QByteArrayList sent;
  qint64 now = 0;
  while (!queue.isEmpty()) {
    now = std::max(now, *queue.due(now));
    if (auto line = queue.next(now)) sent.append(*line);
  }
  return sent;
}

// A user's text: letters up to every possible cut point, then a blank and a command.
TEST(ChatText, NoPieceOfALongTextIsACommandWhereverItIsCut) {
  for (int letters = 0; letters < 420; ++letters) {
    SCOPED_TRACE(letters);
    for (const QByteArray& blank : kBlanks) {
      for (const QByteArray& command : {QByteArray("/ban Boss"), QByteArray("/designate r50")}) {
        const QByteArray text = QByteArray(letters, 'a') + blank + command + blank + command;
        const QByteArrayList pieces = splitChatText(text);
        ASSERT_FALSE(pieces.isEmpty());
        for (const QByteArrayList& sent : {pieces, throughQueue(text)}) {
          for (const QByteArray& piece : sent) {
            EXPECT_FALSE(mayReadAsCommand(piece)) << ::testing::PrintToString(piece);
            EXPECT_LE(quotaUnits(piece), send_rule::QuotaUnitsPerSpan) << ::testing::PrintToString(piece);
            EXPECT_FALSE(piece.contains('\0') || piece.contains('\r') || piece.contains('\n'))
                << ::testing::PrintToString(piece);
          }
        }
        EXPECT_EQ(pieces, throughQueue(text));
      }
    }
  }
}

TEST(ChatText, KeepsWhatIsNotACommand) {
  struct Case {
    QByteArray text;
    QByteArrayList pieces;
  };
  const Case cases[] = {
      {"hello there", {"hello there"}},
      {"  indented, no command", {"  indented, no command"}},
      {"/ban Boss", {"'/ban Boss"}},
      {" \t/ban Boss", {"'/ban Boss"}},
      {"\xC2\xA0/designate r50", {"'/designate r50"}},
      {"a/b is no command", {"a/b is no command"}},
      {"/me waves", {"/me waves"}},
      {"/w Boss /ban Boss", {"/w Boss /ban Boss"}},
      {"/emote", {"'/emote"}},
      {"/w Boss", {"'/w Boss"}},
      {"/r hi", {"'/r hi"}},
      {"   ", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitChatText(c.text), c.pieces) << ::testing::PrintToString(c.text);
}

// A whisper or an emote repeats its form in every piece: the rest is never read as a command.
TEST(ChatText, LongWhispersAndEmotesKeepTheirFormInEveryPiece) {
  for (const QByteArray& prefix : {QByteArray("/w Boss "), QByteArray("/me ")}) {
    const QByteArray text = prefix + QByteArray(150, 'a') + " /ban Boss " + QByteArray(150, 'b') + " /designate x";
    const QByteArrayList pieces = splitChatText(text);
    ASSERT_GE(pieces.size(), 2);
    for (const QByteArray& piece : pieces) {
      EXPECT_TRUE(piece.startsWith(prefix)) << ::testing::PrintToString(piece);
      EXPECT_LE(quotaUnits(piece), send_rule::QuotaUnitsPerSpan);
    }
  }
}

// Text on others' behalf takes at most its share of the queue: the owner's
// lines and removals still find room, and a refused text is refused whole.
TEST(ChatText, TextNeverTakesTheOwnersRoom) {
  SendQueue queue;
  for (qsizetype i = 0; i < SendQueue::kTextLimit; ++i) ASSERT_TRUE(queue.appendText("answer", i + 1));
  EXPECT_FALSE(queue.appendText("one answer too many", 999));
  EXPECT_TRUE(queue.append("the owner's own line"));
  EXPECT_TRUE(queue.appendRemoval("Spammer", "/ban Spammer"));
  QList<qint64> dropped;
  queue.clear(&dropped);
  EXPECT_EQ(dropped.size(), SendQueue::kTextLimit);
  EXPECT_EQ(queue.textWaiting(), 0);
}

// A ticket comes back with the last piece of its text, and only then.
TEST(ChatText, TicketComesWithTheLastPiece) {
  SendQueue queue;
  ASSERT_EQ(queue.appendText(QByteArray(150, 'a') + ' ' + QByteArray(150, 'b'), 42), 2);
  ASSERT_TRUE(queue.appendText("short", 0));
  QList<qint64> tickets;
  qint64 now = 0;
  while (!queue.isEmpty()) {
    now = std::max(now, *queue.due(now));
    qint64 ticket = -1;
    if (queue.next(now, &ticket)) tickets.append(ticket);
  }
  EXPECT_EQ(tickets, (QList<qint64>{0, 42, 0}));
}

}  // namespace
