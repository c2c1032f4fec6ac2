// SPDX-License-Identifier: GPL-3.0-or-later
// Writing into the chat view: colours run by run, text never taken as markup,
// and the trim that keeps the view short.

#include "client/chat_view.h"
#include "client/colours.h"
#include "client_fixture.h"

#include <QTextEdit>

using namespace dravel;
using namespace clientkit;

namespace {

// The view's text with line breaks as CR LF, as the trim rule counts it.
QString crlfText(const QTextEdit& view) { return view.toPlainText().replace('\n', "\r\n"); }

TEST(ChatView, WritesEachRunInItsColourAndBreaksLinesOnCrLf) {
  QTextEdit view;
  const ChatLine talk{{colours::Teal, "Bob"}, {colours::White, ": hi\r\n"}};
  chat_view::addChat(view, talk);
  chat_view::addChat(view, {{colours::Ochre, "next"}});
  EXPECT_EQ(viewRuns(view), merged({talk, {{colours::Ochre, "next"}}}));
  EXPECT_EQ(view.document()->blockCount(), 2);
  EXPECT_EQ(chat_view::plainLength(view), 13);
}

TEST(ChatView, ServerTextIsNeverMarkup) {
  const QString texts[] = {
      "<b>bold</b> &amp; <img src=\"http://127.0.0.1/x.png\">",
      "<html><body style=\"color:red\">x</body></html>",
      "[url]x[/url] \\cf1 {\\rtf1 y}",
  };
  for (const QString& text : texts) {
    QTextEdit view;
    chat_view::addChat(view, {{colours::White, text}});
    EXPECT_EQ(view.toPlainText(), text);
    EXPECT_EQ(viewRuns(view), (ChatLine{{colours::White, text}}));
    EXPECT_FALSE(view.toHtml().contains("<img")) << text.toStdString();
  }
}

TEST(ChatView, StructureCharactersInTextNeitherBreakLinesNorEmbedObjects) {
  QTextEdit view;
  const QString text = QString("a") + QChar::ParagraphSeparator + "b" + QChar::LineSeparator + "c" +
                       QChar::ObjectReplacementCharacter + QChar(0xFDD0) + "d";
  chat_view::addChat(view, {{colours::White, text}});
  EXPECT_EQ(view.document()->blockCount(), 1);
  EXPECT_EQ(view.toPlainText(), QString("a\uFFFDb\uFFFDc\uFFFD\uFFFDd"));
}

TEST(ChatView, LoneCrOrLfEndsALineLikeCrLf) {
  QTextEdit view;
  chat_view::addChat(view, {{colours::White, "a\rb\nc\r\nd"}});
  EXPECT_EQ(crlfText(view), "a\r\nb\r\nc\r\nd");
}

// Lines of `width` characters plus CR LF until the view holds `total` characters.
void fill(QTextEdit& view, int lines, int width) {
  for (int i = 0; i < lines; ++i)
    chat_view::appendRuns(view, {{colours::White, QString(width, QChar('a' + i % 26)) + "\r\n"}});
}

TEST(ChatView, TrimDropsWholeLinesFromTheTop) {
  struct Case {
    const char* name;
    int lines, width;  // filled before the last addition
    QString added;
    QString expectedStart;  // the view's first characters afterwards
    int expectedLength;
  };
  // 150 lines of 98 + 2 = 15000 characters: at the limit nothing goes.
  // One more character makes 15001: the last break within the first 13001
  // characters ends line 130 (at 13000), so 130 lines go and 2001 remain.
  // A break whose CR lies within the first L - 2000 characters but whose LF
  // does not is not used.
  const Case cases[] = {
      {"at the limit", 149, 98, QString(98, 'z') + "\r\n", "aaaa", 15000},
      {"one over", 150, 98, "z", QString(98, QChar('a' + 130 % 26)), 2001},
      {"break ending exactly at L-2000", 150, 98, QString(98, 'z') + "\r\n", QString(98, 'b'), 2000},
      {"break straddling L-2000", 150, 98, QString(1999, 'z'), QString(98, 't'), 2099},
  };
  for (const Case& c : cases) {
    QTextEdit view;
    fill(view, c.lines, c.width);
    chat_view::addChat(view, {{colours::White, c.added}});
    EXPECT_EQ(chat_view::plainLength(view), c.expectedLength) << c.name;
    EXPECT_TRUE(crlfText(view).startsWith(c.expectedStart)) << c.name;
    EXPECT_EQ(chat_view::plainLength(view), crlfText(view).size()) << c.name;
  }
}

TEST(ChatView, TrimWithoutAUsableBreakDropsOneCharacter) {
  QTextEdit view;
  chat_view::addChat(view, {{colours::White, QString(14000, 'x') + "\r\n" + QString(1000, 'y')}});
  EXPECT_EQ(chat_view::plainLength(view), 15001);
  chat_view::addChat(view, {{colours::White, "y"}});
  EXPECT_EQ(chat_view::plainLength(view), 15001) << "one character in, one out";
  EXPECT_TRUE(view.toPlainText().startsWith(QString(13998, 'x') + "\n"));
}

TEST(ChatView, TrimKeepsAtLeastTheLast2000CharactersFromALineStart) {
  QTextEdit view;
  for (int i = 0; i < 400; ++i)
    chat_view::addChat(view, {{colours::Teal, QString::number(i) + " " + QString(i % 90, 'm') + "\r\n"}});
  const QString text = crlfText(view);
  EXPECT_LE(text.size(), chat_view::kTrimAbove);
  EXPECT_GE(text.size(), chat_view::kKeepAtLeast);
  EXPECT_TRUE(text.endsWith("399 " + QString(399 % 90, 'm') + "\r\n"));
  EXPECT_TRUE(text.at(0).isDigit()) << "the view starts at a line beginning";
}

}  // namespace
