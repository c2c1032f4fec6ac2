// SPDX-License-Identifier: GPL-3.0-or-later
// The window in other languages: every text of ours goes through the
// translation (shown with a pseudo-translation that wraps each text in
// "[ü...ü]"), and the user's languages pick the translation that is there.

#include "client/bot_keepers.h"
#include "client/chat_view.h"
#include "client/label_button.h"
#include "client/translations.h"
#include "client/users_dialog.h"
#include "client_fixture.h"
#include "config/optionsfrm.h"
#include "tools/profilefrm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTranslator>

#include <algorithm>

using namespace dravel;
using namespace clientkit;

namespace {

const QString kMark = QStringLiteral("[\u00fc");

// Texts that are data, not ours: the names, the channel and the server the
// fixture's bots and users have (Config.ini values and what the server says).
// Typed contents of line edits and text boxes are data too and are not read.
const QStringList kData = {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol"),
                           QStringLiteral("Lobby"), QStringLiteral("chat.example")};

// Qt's own texts (a tab bar's scroll buttons), which Qt's translations translate.
const QStringList kQtOwn = {QStringLiteral("Scroll Left"), QStringLiteral("Scroll Right")};

bool isData(QString text) {
  if (kQtOwn.contains(text)) return true;
  for (const QString& d : kData) text.remove(d);
  // What is left with no letter in it (numbers, ">>", "(2)") needs no words.
  return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetter(); });
}

// Each text a user sees or hears from a window and everything in it (hidden
// parts too), with where it was found.
struct Texts {
  QStringList found;

  void add(const QString& where, const QString& text) {
    if (!text.isEmpty()) found.append(where + QStringLiteral(": ") + text);
  }
  void addActions(const QString& where, const QList<QAction*>& actions) {
    for (const QAction* a : actions) {
      if (a->isSeparator()) continue;
      add(where + QStringLiteral(" item"), a->text());
      add(where + QStringLiteral(" item tooltip"), a->toolTip());
    }
  }
  void addItems(const QString& where, const QAbstractItemView& view) {
    const QAbstractItemModel* model = view.model();
    if (!model) return;
    for (int c = 0; c < model->columnCount(); ++c)
      add(where + QStringLiteral(" header"), model->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < model->rowCount(); ++r)
      add(where + QStringLiteral(" row spoken"), model->index(r, 0).data(Qt::AccessibleTextRole).toString());
  }
  void addWidget(const QWidget& w) {
    const QString where = w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
    if (w.isWindow()) add(where + QStringLiteral(" title"), w.windowTitle());
    add(where + QStringLiteral(" tooltip"), w.toolTip());
    add(where + QStringLiteral(" accessible name"), w.accessibleName());
    add(where + QStringLiteral(" accessible description"), w.accessibleDescription());
    if (const auto* l = qobject_cast<const QLabel*>(&w)) add(where, l->text());
    if (const auto* b = qobject_cast<const QAbstractButton*>(&w)) add(where, b->text());
    if (const auto* g = qobject_cast<const QGroupBox*>(&w)) add(where, g->title());
    if (const auto* e = qobject_cast<const QLineEdit*>(&w))
      add(where + QStringLiteral(" placeholder"), e->placeholderText());
    if (const auto* e = qobject_cast<const QTextEdit*>(&w))
      add(where + QStringLiteral(" placeholder"), e->placeholderText());
    if (const auto* e = qobject_cast<const QPlainTextEdit*>(&w))
      add(where + QStringLiteral(" placeholder"), e->placeholderText());
    if (const auto* t = qobject_cast<const QTabWidget*>(&w))
      for (int i = 0; i < t->count(); ++i) add(where + QStringLiteral(" tab"), t->tabText(i));
    if (const auto* v = qobject_cast<const QAbstractItemView*>(&w)) addItems(where, *v);
    if (const auto* m = qobject_cast<const QMenu*>(&w)) addActions(where, m->actions());
  }
  void addWindow(const QWidget& window) {
    addWidget(window);
    // Hidden ones too: a tab not in front, a caption in the ">>" menu, a menu.
    for (const QWidget* child : window.findChildren<QWidget*>()) addWidget(*child);
  }
};

struct Translated : ClientTest {
  QTranslator pseudo;
  void SetUp() override {
    ASSERT_TRUE(pseudo.load(QStringLiteral(DRAVEL_PSEUDO_QM)));
    QCoreApplication::installTranslator(&pseudo);
  }
  void TearDown() override {
    w.reset();
    QCoreApplication::removeTranslator(&pseudo);
  }
};

TEST_F(Translated, EveryTextOfTheWindowItsDialogsAndItsMenusGoesThroughTheTranslation) {
  writeIni(
      "[1]\nServer=chat.example\nUsername=alice\nProduct=RATS\nLocal Hashing=False\n"
      "[2]\nServer=chat.example\nUsername=bob\nProduct=PXES\n");
  open();
  Quorvane& c = conn(1);
  c.setProduct("RATS");
  nets[0].bnet().raiseConnected();
  emit c.LoggedOnAs("alice", "alice", "RATS 0 0 0");
  emit c.JoinedChannel("Lobby", 0x01, false);
  emit c.UserInChannel("carol", 0x02, "PXES 0 0 0", 40, "PXES", false);
  emit c.UserJoins("bob", 0x00, "RATS 0 0 0", 0, "RATS", false);
  emit c.UserLeaves("bob", 0, false);

  // The lines the client wrote itself (no server text was said).
  chat_view::settle(*w->RTBc);
  for (const QString& line : w->RTBc->toPlainText().split(u'\n', Qt::SkipEmptyParts))
    EXPECT_TRUE(line.contains(kMark)) << "chat line: " << line.toStdString();

  Texts texts;
  QTest::mouseClick(w->lblcb, Qt::LeftButton);  // the Change Bot menu, refreshed as it opens
  w->lblcb->setFocus();
  QTest::keyClick(w->mnupop, Qt::Key_Escape);
  QTest::mouseClick(w->lblo, Qt::LeftButton);
  ASSERT_NE(w->optionsDialog(), nullptr);
  w->lblusers_Click();
  ASSERT_NE(w->usersDialog(), nullptr);
  w->txtsend->setText(QStringLiteral("/profile carol"));
  QTest::keyClick(w->txtsend, Qt::Key_Return);
  ASSERT_NE(w->ProfileForm.data(), nullptr);

  texts.addWindow(*w);
  texts.addWindow(*w->optionsDialog());
  texts.addWindow(*w->usersDialog());
  texts.addWindow(*w->ProfileForm.data());
  ASSERT_GT(texts.found.size(), 100) << "the walk found the windows' texts";
  for (const QString& text : std::as_const(texts.found)) {
    // Paths are data too: the test's folder, the default users database.
    const QString shown = text.mid(text.indexOf(QStringLiteral(": ")) + 2)
                              .remove(QDir::toNativeSeparators(BotKeepers::defaultDatabase()))
                              .remove(dir.path());
    EXPECT_TRUE(shown.contains(kMark) || isData(shown)) << text.toStdString();
  }
}

// A translation may move the names of a line about: they keep their colours,
// and a name is never read for placeholders.
TEST(Translations, ASentenceLineKeepsItsFillsColoursWhereverTheTranslationPutsThem) {
  using namespace dravel::colours;
  const ChatLine fills{{White, QStringLiteral("chat.example")}, {Peach, QStringLiteral("%1 100%")}};
  struct Case {
    const char* name;
    const char* sentence;
    Colour after;
    ChatLine line;
  };
  const Case cases[] = {
      {"inOrder",
       "Connecting %1 and %2.",
       Red,
       {{Cyan, "Connecting "}, {White, "chat.example"}, {Cyan, " and "}, {Peach, "%1 100%"}, {Red, ".\r\n"}}},
      {"reordered",
       "%2 then %1",
       Cyan,
       {{Peach, "%1 100%"}, {Cyan, " then "}, {White, "chat.example"}, {Cyan, "\r\n"}}},
      {"afterOfTheFillsColourJoinsIt", "Joined: %2", Peach, {{Cyan, "Joined: "}, {Peach, "%1 100%\r\n"}}},
      {"noPlaceholder", "Nothing to fill", Red, {{Cyan, "Nothing to fill\r\n"}}},
      {"aPlaceholderWithoutFillStays", "%3 and 100%", Red, {{Cyan, "%3 and 100%\r\n"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sentenceLine(Cyan, QString::fromUtf8(c.sentence), fills, c.after), c.line) << c.name;
}

TEST(Translations, TheFirstOfTheUsersLanguagesThatDravelSpeaksIsPicked) {
  const QString folder = QStringLiteral(DRAVEL_TRANSLATIONS_DIR);
  struct Case {
    const char* name;
    QStringList languages;
    QString picked;
  };
  const Case cases[] = {
      {"german", {"de-DE", "en-US"}, "de"},
      {"germanOfAustriaFallsBackToGerman", {"de-AT"}, "de"},
      {"underscoresAsLANGUAGEWritesThem", {"de_CH"}, "de"},
      {"englishFirstWins", {"en-GB", "de-DE"}, ""},
      {"anUnknownLanguageIsSkipped", {"xx-YY", "de"}, "de"},
      {"onlyUnknownLanguagesMeanEnglish", {"xx"}, ""},
      {"theCLocale", {"C"}, ""},
      {"none", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(pickLanguage(c.languages, folder), c.picked) << c.name;
}

}  // namespace
