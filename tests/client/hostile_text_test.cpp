// SPDX-License-Identifier: GPL-3.0-or-later
// Text a hostile server or user sends to turn the window's own text around or
// to forge a line: direction overrides, stray isolates, right-to-left names
// beside numbers, line breaks inside one message, an address with a user part.
// Each arrives as the server sends it, and each is checked as it is drawn: the
// characters of a line in the order they appear, left to right.

#include "client/chat_view.h"
#include "client/label_button.h"
#include "client_fixture.h"
#include "kit/conversation.h"
#include "tools/profilefrm.h"

#include <QGlyphRun>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>

using namespace dravel;
using namespace clientkit;

namespace {

const QString kMark = QStringLiteral("\u21B5");
// "shalom" in Hebrew bytes, and as it is drawn: right to left.
const QByteArray kShalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
const QString kShalomDrawn = QStringLiteral("\u05DD\u05D5\u05DC\u05E9");
const QByteArray kOverride = "\xE2\x80\xAE";  // U+202E, right-to-left override

// The characters of a laid-out line in the order they are drawn, left to
// right. Characters drawn as nothing (isolates, direction marks) are left out.
QString drawn(const QTextLayout& layout) {
  EXPECT_EQ(layout.lineCount(), 1) << "one line of text: " << layout.text().toStdString();
  const QString text = layout.text();
  QList<std::pair<qreal, QChar>> glyphs;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i].category() == QChar::Other_Format) continue;
    const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
    if (runs.isEmpty() || runs.first().positions().isEmpty()) continue;
    glyphs.append({runs.first().positions().first().x(), text[i]});
  }
  std::stable_sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QString order;
  for (const auto& [x, c] : glyphs) order += c;
  return order;
}

// A text laid out on one line in the given direction; a line edit, a list
// entry or a title bar take it from the text itself.
QString drawn(const QString& text, const QFont& font, Qt::LayoutDirection direction = Qt::LayoutDirectionAuto) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setTextDirection(direction);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  return drawn(layout);
}

struct HostileText : ClientTest {
  void SetUp() override {
    writeIni("[1]\nServer=chat.example\nUsername=alice\nProduct=RATS\nLocal Hashing=False\n");
    open();
    QTest::mouseClick(w->lblc, Qt::LeftButton);
    w->Settings[1].DisplayTimestamp = true;
    nets[0].bnet().raiseConnected();
    nets[0].bnet().takeWritten();
  }
  void server(const QByteArray& bytes) { nets[0].bnet().feed(bytes); }
  void talk(const QByteArray& name, const QByteArray& text) { server(kit::chatEventFrame(0x05, 0, 0, name, text)); }
  void clearView() { chat_view::clear(*w->RTBc); }
  // The chat view's lines as drawn.
  QStringList drawnLines() {
    chat_view::settle(*w->RTBc);
    QTextDocument& doc = *w->RTBc->document();
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
      if (!block.next().isValid() && block.text().isEmpty()) break;  // after the last line break
      // Laid out as the view lays it out: in the direction the view gives the line.
      lines << drawn(block.text(), w->RTBc->font(), block.textDirection());
    }
    return lines;
  }
  QString drawnListEntry(int row) {
    const QListWidgetItem* item = w->lstusers->item(row);
    const auto* delegate = qobject_cast<QStyledItemDelegate*>(w->lstusers->itemDelegate());
    const QString shown = delegate->displayText(item->data(Qt::DisplayRole), QLocale());
    return drawn(shown, w->lstusers->font());
  }
};

// Names and messages as they come in a user's talk, and the line as drawn.
struct Attack {
  const char* name;
  QByteArray user;
  QByteArray text;
  QString line;
};

const Attack kAttacks[] = {
    {"override in a name", "rtl" + kOverride + "evil", "hi", "[13:05:09] rtlevil: hi"},
    {"override in a message", "bob", "see " + kOverride + "gpj.exe", "[13:05:09] bob: see gpj.exe"},
    {"embedding left open in a name", "bob\xE2\x80\xAB", "hi", "[13:05:09] bob: hi"},
    {"isolate left open in a name", "evil\xE2\x81\xA7", "hi", "[13:05:09] evil: hi"},
    {"right-to-left name before a number", kShalom, "123", "[13:05:09] " + kShalomDrawn + ": 123"},
    {"stray isolate end in a right-to-left name", kShalom + "\xE2\x81\xA9" + kShalom, "123",
     "[13:05:09] " + kShalomDrawn + kShalomDrawn + ": 123"},
    {"right-to-left message, read as it always was", "bob", kShalom + " 42", "[13:05:09] bob: 42 " + kShalomDrawn},
    {"forged line in a message", "bob", "hi\r\n[13:05:09] Admin: op me",
     "[13:05:09] bob: hi" + kMark + "[13:05:09] Admin: op me"},
    {"forged line in a name", "bob\n[13:05:09] Admin", "hi", "[13:05:09] bob" + kMark + "[13:05:09] Admin: hi"},
    {"lone CR", "bob", "a\rb", "[13:05:09] bob: a" + kMark + "b"},
    {"vertical tab and form feed", "bob", "a\vb\fc", "[13:05:09] bob: a" + kMark + "b" + kMark + "c"},
    {"next line", "bob", "a\xC2\x85z", "[13:05:09] bob: a" + kMark + "z"},
    {"line separator", "bob", "a\xE2\x80\xA8z", "[13:05:09] bob: a" + kMark + "z"},
    {"paragraph separator", "bob", "a\xE2\x80\xA9z", "[13:05:09] bob: a" + kMark + "z"},
    {"record separator", "bob", "a\x1Ez", "[13:05:09] bob: a" + kMark + "z"},
};

TEST_F(HostileText, TalkShowsOnOneLineInItsOwnOrder) {
  for (const Attack& a : kAttacks) {
    SCOPED_TRACE(a.name);
    clearView();
    talk(a.user, a.text);
    EXPECT_EQ(drawnLines(), QStringList{a.line});
  }
}

TEST_F(HostileText, EveryEventThatShowsServerTextShowsItOnOneLine) {
  // A name that would reverse what follows and a text that would start a new line.
  const QByteArray name = "rtl" + kOverride + "evil";
  const QByteArray text = "a\r\n[13:05:09] b";
  const QString shownText = "a" + kMark + "[13:05:09] b";
  w->Settings[1].EnterLeaveNotices = true;
  const struct {
    const char* name;
    QByteArray frame;
    QString line;  // how the line begins
  } cases[] = {
      {"talk", kit::chatEventFrame(0x05, 0, 0, name, text), "[13:05:09] rtlevil: " + shownText},
      {"emote", kit::chatEventFrame(0x17, 0, 0, name, text), "[13:05:09] *rtlevil " + shownText + "*"},
      {"whisper from", kit::chatEventFrame(0x04, 0, 0, name, text), "[13:05:09] From: rtlevil: " + shownText},
      {"whisper to", kit::chatEventFrame(0x0A, 0, 0, name, text), "[13:05:09] To: rtlevil: " + shownText},
      {"information", kit::chatEventFrame(0x12, 0, 0, "", text), "[13:05:09] " + shownText},
      {"error", kit::chatEventFrame(0x13, 0, 0, "", text), "[13:05:09] " + shownText},
      {"in the channel", kit::chatEventFrame(0x01, 0, 0, name, "RATS 0 0 0"),
       "[13:05:09] rtlevil is in the channel using "},
      {"joins", kit::chatEventFrame(0x02, 0, 0, name, "RATS 0 0 0"),
       "[13:05:09] rtlevil has joined the channel using "},
      {"leaves", kit::chatEventFrame(0x03, 0, 0, name, ""), "[13:05:09] rtlevil has left the channel."},
      {"joined channel", kit::chatEventFrame(0x07, 0, 0, "me", text),
       "[13:05:09] Joined Private Channel: " + shownText},
      {"unknown event", kit::chatEventFrame(0x63, 0, 0, name, text), "[13:05:09] "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearView();
    server(c.frame);
    const QStringList lines = drawnLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(c.line)) << lines.first().toStdString();
    EXPECT_FALSE(w->RTBc->toPlainText().contains(QChar(0x202E)));
  }
}

TEST_F(HostileText, ChannelBoxKeepsTheCountOutsideTheName) {
  const struct {
    const char* name;
    QByteArray channel;
    QString bare;
    QString counted;
  } cases[] = {
      {"override", kOverride + "lobby", "lobby", "lobby (2)"},
      {"right-to-left name", kShalom, kShalomDrawn, kShalomDrawn + " (2)"},
      {"right-to-left name ending in a number", kShalom + " 7", "7 " + kShalomDrawn, "7 " + kShalomDrawn + " (2)"},
      {"line break", "a\r\nb", "a" + kMark + "b", "a" + kMark + "b (2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server(kit::chatEventFrame(0x07, 0, 0, "me", c.channel));
    EXPECT_EQ(drawn(w->txtchan->text(), w->txtchan->font()), c.bare);
    server(kit::chatEventFrame(0x01, 0, 0, "me", "RATS 0 0 0") + kit::chatEventFrame(0x01, 0, 0, "you", "RATS 0 0 0"));
    EXPECT_EQ(drawn(w->txtchan->text(), w->txtchan->font()), c.counted);
    EXPECT_EQ(w->Bots[1].channel, QString::fromUtf8(c.channel)) << "the bot keeps the channel's real name";
  }
}

TEST_F(HostileText, WindowTitleShowsNameAndChannelInTheirOrder) {
  // A right-to-left name would turn the whole title around, the channel's
  // override would reverse all that follows it.
  server(kit::bnetFrame(0x0A, kit::nt(kShalom) + kit::nt("RATS 0 0 0") + kit::nt("account")));
  server(kit::chatEventFrame(0x07, 0, 0, "me", "lob" + kOverride + "by\r\nx"));
  EXPECT_EQ(drawn(w->windowTitle(), w->font()), kShalomDrawn + " in lobby" + kMark + "x - Dravel");
}

TEST_F(HostileText, UserListShowsNamesSafelyAndKeepsThemForCommands) {
  const QByteArray names[] = {"rtl" + kOverride + "evil", "bob\r\nAdmin", kShalom + "\xE2\x81\xA9z"};
  const QString shown[] = {"rtlevil", "bob" + kMark + "Admin", "z" + kShalomDrawn};
  for (const QByteArray& name : names) server(kit::chatEventFrame(0x01, 0, 0, name, "RATS 0 0 0"));
  ASSERT_EQ(w->lstusers->count(), 3);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(drawnListEntry(row), shown[row]);
    EXPECT_EQ(w->lstusers->item(row)->text(), QString::fromUtf8(names[row])) << "completion types the real name";
  }
}

TEST_F(HostileText, LinksShowWhereTheyLead) {
  const struct {
    const char* name;
    QByteArray text;
    QString line;
    QString href;
  } cases[] = {
      {"reversed file type", "get http://x.example/" + kOverride + "gpj.exe now",
       "[13:05:09] bob: get http://x.example/gpj.exe now", "http://x.example/gpj.exe"},
      {"user part", "http://a@b:c@evil.example/", "[13:05:09] bob: http://\u2026@evil.example/",
       "http://evil.example/"},
      // The message reads right to left: the closing slash stands at its left end.
      {"in a right-to-left message", kShalom + " http://x.example/",
       "[13:05:09] bob: /http://x.example " + kShalomDrawn, "http://x.example/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearView();
    talk("bob", c.text);
    EXPECT_EQ(drawnLines(), QStringList{c.line});
    QStringList hrefs;
    for (QTextBlock block = w->RTBc->document()->begin(); block.isValid(); block = block.next())
      for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isAnchor()) hrefs << it.fragment().charFormat().anchorHref();
    EXPECT_EQ(hrefs, QStringList{c.href});
  }
}

TEST_F(HostileText, ProfileDialogShowsValuesSafely) {
  w->txtsend->setText(QStringLiteral("/profile someone"));
  QTest::keyClick(w->txtsend, Qt::Key_Return);
  const QByteArray request = nets[0].bnet().takeWritten();
  ASSERT_TRUE(request.startsWith("\xFF\x26"));
  server(kit::bnetFrame(0x26, kit::dw(1) + kit::dw(3) + request.mid(12, 4) + kit::nt(kOverride + "elam") +
                                  kit::nt("Paris\r\nDescription: hacked") +
                                  kit::nt("line one\r\nline " + kOverride + "owt\r\n" + kShalom + " 3")));
  profilefrm* dialog = w->ProfileForm.data();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->isVisible());
  const auto box = [dialog](const char* name) {
    return dialog->findChild<QPlainTextEdit*>(QLatin1String(name))->toPlainText();
  };
  EXPECT_EQ(box("txtuser"), "someone");
  EXPECT_EQ(box("txtgender"), "elam");
  EXPECT_EQ(box("txtloc"), "Paris" + kMark + "Description: hacked") << "a one-line box shows one line";
  EXPECT_EQ(box("txtdesc"), "line one\nline owt\n" + QString::fromUtf8(kShalom) + " 3")
      << "the description keeps its lines";
  dialog->close();
}

}  // namespace
