// SPDX-License-Identifier: GPL-3.0-or-later
// The chat view's pace: an idle view writes a line at once; a busy one holds
// lines for its next frame and then writes them as if one by one.

#include "client/chat_view.h"
#include "client/colours.h"
#include "client/label_button.h"
#include "client_fixture.h"
#include "kit/wait.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>

using namespace dravel;
using namespace clientkit;

namespace {

// A shown view, drawn once so that its next lines come while it is busy.
struct BusyView {
  QTextEdit view;
  explicit BusyView(const ChatLine& first) {
    view.resize(300, 200);
    view.show();
    chat_view::addChat(view, first);
    QCoreApplication::processEvents();  // the first line's frame
  }
};

// What a view shows after these writes, each done at once: a view that never
// gets a turn of the event loop never becomes busy.
ChatLine writtenOneByOne(const QList<std::pair<ChatLine, bool>>& writes) {
  QTextEdit view;
  for (const auto& [runs, trim] : writes) {
    if (trim)
      chat_view::addChat(view, runs);
    else
      chat_view::appendRuns(view, runs);
  }
  return viewRuns(view);
}

bool endsWithText(const QTextEdit& view, const QString& text) { return view.toPlainText().endsWith(text); }

TEST(ChatPacing, LinesHeldWhileBusyComeOutAsIfWrittenOneByOne) {
  const ChatLine first{{colours::Ochre, "first\r\n"}};
  BusyView busy(first);
  QList<std::pair<ChatLine, bool>> writes{{first, true}};
  // Enough for several trims within one frame, timestamps written without one.
  for (int i = 0; i < 600; ++i) {
    writes.append({{{colours::White, QStringLiteral("[12:00:%1] ").arg(i % 60, 2, 10, QChar('0'))}}, false});
    writes.append({{{colours::Teal, QStringLiteral("user%1").arg(i % 7)},
                    {colours::White, QStringLiteral(": %1 %2\r\n").arg(QString(i % 80, 'x')).arg(i)}},
                   true});
  }
  for (qsizetype i = 1; i < writes.size(); ++i) {
    if (writes[i].second)
      chat_view::addChat(busy.view, writes[i].first);
    else
      chat_view::appendRuns(busy.view, writes[i].first);
    if (i == 1) {
      EXPECT_EQ(viewRuns(busy.view), first) << "a busy view holds the line for its next frame";
    }
  }
  ASSERT_TRUE(waitUntil([&] { return endsWithText(busy.view, "599\n"); }));
  EXPECT_EQ(viewRuns(busy.view), writtenOneByOne(writes));
  EXPECT_LE(chat_view::plainLength(busy.view), chat_view::kTrimAbove);
  QCoreApplication::processEvents();  // the view's own late layout, if any
  EXPECT_TRUE(busy.view.textCursor().atEnd());
  EXPECT_TRUE(busy.view.viewport()->rect().contains(busy.view.cursorRect())) << "the frame scrolls to the end";
  EXPECT_FALSE(busy.view.textCursor().hasSelection());
}

TEST(ChatPacing, SettlingWritesHeldLinesAtOnceAndClearingDropsThem) {
  const ChatLine first{{colours::Ochre, "first\r\n"}}, held{{colours::Red, "held\r\n"}},
      after{{colours::Teal, "after\r\n"}};
  {
    BusyView busy(first);
    chat_view::addChat(busy.view, held);
    chat_view::settle(busy.view);
    EXPECT_EQ(viewRuns(busy.view), merged({first, held}));
  }
  {
    BusyView busy(first);
    chat_view::addChat(busy.view, held);
    chat_view::scrollToEnd(busy.view);  // what the window's layout does
    EXPECT_EQ(viewRuns(busy.view), merged({first, held}));
  }
  {
    BusyView busy(first);
    chat_view::addChat(busy.view, held);
    chat_view::clear(busy.view);
    EXPECT_TRUE(busy.view.toPlainText().isEmpty());
    chat_view::addChat(busy.view, after);
    EXPECT_EQ(viewRuns(busy.view), after) << "an emptied view writes the next line at once";
    runEventLoopFor(2 * chat_view::kFrameMs);
    EXPECT_EQ(viewRuns(busy.view), after) << "the dropped line never comes";
  }
}

// Lines that come faster than kCrowdedLinesPerSecond keep the view busy for
// kCrowdedFrameMs after their frame; a quiet line after that is written at once.
TEST(ChatPacing, ACrowdedViewWaitsLongerForItsNextFrame) {
  const ChatLine first{{colours::Ochre, "first\r\n"}}, crowd{{colours::Teal, "crowd\r\n"}},
      later{{colours::Red, "later\r\n"}};
  BusyView busy(first);
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < 20; ++i) chat_view::addChat(busy.view, crowd);  // far more than 30 a second
  ASSERT_TRUE(waitUntil([&] { return endsWithText(busy.view, "crowd\n"); }));
  runEventLoopFor(chat_view::kFrameMs + 20);
  chat_view::addChat(busy.view, later);
  if (clock.elapsed() >= chat_view::kCrowdedFrameMs) GTEST_SKIP() << "the machine was too slow to tell";
  EXPECT_FALSE(endsWithText(busy.view, "later\n")) << "still busy after an ordinary frame's pause";
  ASSERT_TRUE(waitUntil([&] { return endsWithText(busy.view, "later\n"); }));

  runEventLoopFor(chat_view::kCrowdedFrameMs + 20);  // one line in a quarter second: not crowded
  chat_view::addChat(busy.view, first);
  EXPECT_TRUE(endsWithText(busy.view, "first\n")) << "an idle view writes at once";
}

using PacedWindow = ClientTest;

// A busy view that switches bots shows the new bot's own lines at once, and
// none of the old bot's held lines; they are in that bot's history.
TEST_F(PacedWindow, SwitchingBotsDropsTheHeldLinesOfTheOldView) {
  open();
  QTest::mouseClick(w->lblnb, Qt::LeftButton);
  w->mnucb1[1]->trigger();
  emit conn(2).ServerInfo("for bot 2", false);
  w->RTBc->clear();
  emit conn(1).ServerInfo("shown", false);
  QCoreApplication::processEvents();
  emit conn(1).ServerInfo("held", false);
  ASSERT_FALSE(w->RTBc->toPlainText().contains("held")) << "the view is busy";

  w->mnucb1[2]->trigger();
  const ChatLine bot2{{colours::Ochre, "for bot 2\r\n"}, {colours::Green, "Now viewing bot 2\r\n"}};
  EXPECT_EQ(view(), bot2);
  runEventLoopFor(2 * chat_view::kFrameMs);
  EXPECT_EQ(view(), bot2);

  w->mnucb1[1]->trigger();
  EXPECT_TRUE(w->RTBc->toPlainText().contains("shown\nheld\n"));
}

// The window's view at its end scrolls what is drawn and paints only the new
// line, however full it is; a transparent viewport would repaint all of it,
// and the window behind it, on every frame.
TEST_F(PacedWindow, ANewLinePaintsOnlyItsOwnStripOfAFullView) {
  open();
  w->show();
  w->setStyleSheet(w->styleSheet() + ' ');  // polished again, as a change of the desktop's style does
  for (int i = 0; i < 100; ++i) emit conn(1).ServerInfo(QByteArray("line ") + QByteArray::number(i), false);
  chat_view::settle(*w->RTBc);
  ASSERT_TRUE(waitUntil([&] { return w->RTBc->verticalScrollBar()->maximum() > 0; }));
  runEventLoopFor(2 * chat_view::kCrowdedFrameMs);  // drawn, and the view idle again

  struct PaintedRegion : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } filter;
  w->RTBc->viewport()->installEventFilter(&filter);
  emit conn(1).ServerInfo("the newest line", false);
  ASSERT_TRUE(waitUntil([&] { return !filter.painted.isEmpty(); }));
  QCoreApplication::processEvents();
  w->RTBc->viewport()->removeEventFilter(&filter);

  const QRect view = w->RTBc->viewport()->rect();
  const QRect strip = filter.painted.boundingRect();
  EXPECT_LT(strip.height(), view.height() / 4) << "painted " << strip.height() << " of " << view.height() << " rows";
  EXPECT_EQ(strip.bottom(), view.bottom()) << "the new line is at the end";
  EXPECT_TRUE(w->RTBc->toPlainText().endsWith("the newest line\n"));
}

}  // namespace
