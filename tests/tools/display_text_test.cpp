// SPDX-License-Identifier: GPL-3.0-or-later
// Server text as the window shows it: direction controls dropped, line breaks
// as a mark (or kept in a box of several lines), right-to-left pieces isolated.

#include "kit/printers.h"
#include "tools/chat_links.h"
#include "tools/display_text.h"

#include <gtest/gtest.h>

using dravel::shownText;
using dravel::TextPlace;

namespace {

const QString kMark = QString(QChar(dravel::kLineBreakMark));
const QString kIsolate = QStringLiteral("\u2068");
const QString kIsolateEnd = QStringLiteral("\u2069");
const QString kShalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");

TEST(DisplayText, HostileAndHarmlessTexts) {
  struct Case {
    const char* name;
    QString text;
    QString inLine;   // TextPlace::InLine
    QString ownLine;  // TextPlace::OwnLine
    QString ownBox;   // TextPlace::OwnBox
  };
  const QString b = QStringLiteral("a") + kMark + QStringLiteral("b");
  const Case cases[] = {
      {"plain ASCII", "[12:00:00] bob: 42 (3)", "[12:00:00] bob: 42 (3)", "[12:00:00] bob: 42 (3)",
       "[12:00:00] bob: 42 (3)"},
      {"a tab and other controls stay", "a\tb\x01", "a\tb\x01", "a\tb\x01", "a\tb\x01"},
      {"left-to-right scripts", "caf\u00E9 \u0416 \u20AC", "caf\u00E9 \u0416 \u20AC", "caf\u00E9 \u0416 \u20AC",
       "caf\u00E9 \u0416 \u20AC"},
      {"right-to-left override", "rtl\u202Eevil", "rtlevil", "rtlevil", "rtlevil"},
      {"every embedding and override", "\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee", "abcde", "abcde", "abcde"},
      {"isolates, matched or stray", "\u2066a\u2069\u2067b\u2068c\u2069\u2069", "abc", "abc", "abc"},
      {"CR LF is one break", "a\r\nb", b, b, "a\nb"},
      {"LF CR is two", "a\n\rb", "a" + kMark + kMark + "b", "a" + kMark + kMark + "b", "a\n\nb"},
      {"CR", "a\rb", b, b, "a\nb"},
      {"LF", "a\nb", b, b, "a\nb"},
      {"vertical tab", "a\vb", b, b, "a\nb"},
      {"form feed", "a\fb", b, b, "a\nb"},
      {"file, group and record separators", "a\x1C\x1D\x1E", "a" + kMark + kMark + kMark, "a" + kMark + kMark + kMark,
       "a\n\n\n"},
      {"next line", "a\u0085b", b, b, "a\nb"},
      {"line separator", "a\u2028b", b, b, "a\nb"},
      {"paragraph separator", "a\u2029b", b, b, "a\nb"},
      {"Hebrew", kShalom, kIsolate + kShalom + kIsolateEnd, kShalom, kShalom},
      {"Hebrew with an override and a stray isolate end", kShalom + "\u2069\u202E1",
       kIsolate + kShalom + "1" + kIsolateEnd, kShalom + "1", kShalom + "1"},
      {"Arabic digits", "\u0661\u0662", kIsolate + "\u0661\u0662" + kIsolateEnd, "\u0661\u0662", "\u0661\u0662"},
      {"right-to-left mark", "a\u200Fb", kIsolate + "a\u200Fb" + kIsolateEnd, "a\u200Fb", "a\u200Fb"},
      {"right-to-left beyond the first plane", "x\U00010900", kIsolate + "x\U00010900" + kIsolateEnd, "x\U00010900",
       "x\U00010900"},
      {"a lone surrogate", QString(QChar(0xD802)), QString(QChar(0xD802)), QString(QChar(0xD802)),
       QString(QChar(0xD802))},
      {"Hebrew broken over two lines", kShalom + "\r\n1", kIsolate + kShalom + kMark + "1" + kIsolateEnd,
       kShalom + kMark + "1", kShalom + "\n1"},
      {"empty", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownText(c.text, TextPlace::InLine), c.inLine);
    EXPECT_EQ(shownText(c.text, TextPlace::OwnLine), c.ownLine);
    EXPECT_EQ(shownText(c.text, TextPlace::OwnBox), c.ownBox);
  }
}

TEST(DisplayText, LinksEndAtDirectionControlsAndBreakMarks) {
  for (const QString& end : {QStringLiteral("\u2069"), QStringLiteral("\u2068"), QStringLiteral("\u202E"),
                             QStringLiteral("\u200F"), kMark}) {
    const QString text = QStringLiteral("http://x.example/a") + end + QStringLiteral("b");
    EXPECT_EQ(dravel::findLinks(text), (QList<dravel::LinkSpan>{{0, 18}})) << text.toStdString();
  }
}

TEST(DisplayText, AnAddressShowsItsRealHost) {
  struct Case {
    const char* address;
    QString text;
    QString href;
  };
  const Case cases[] = {
      {"http://example.com/a@b", "http://example.com/a@b", "http://example.com/a@b"},
      {"http://a@b:c@evil.example/", "http://\u2026@evil.example/", "http://evil.example/"},
      {"https://trusted.example@evil.example", "https://\u2026@evil.example", "https://evil.example"},
      {"http://user:pw@evil.example:8080/x?y=@z#@", "http://\u2026@evil.example:8080/x?y=@z#@",
       "http://evil.example:8080/x?y=@z#@"},
      {"http://@evil.example", "http://\u2026@evil.example", "http://evil.example"},
      // A browser ends the host at a backslash: the host shown first is the real one.
      {"http://evil.example\\@trusted.example/", "http://evil.example\\@trusted.example/",
       "http://evil.example\\@trusted.example/"},
      {"http://evil.example?@trusted.example/", "http://evil.example?@trusted.example/",
       "http://evil.example?@trusted.example/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dravel::shownLink(QString::fromUtf8(c.address)), (dravel::ShownLink{c.text, c.href})) << c.address;
  }
}

}  // namespace
