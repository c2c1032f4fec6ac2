// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/bans_model.h"
#include "client/history_model.h"
#include "client/rule_editor.h"
#include "client/rules_model.h"
#include "client/user_entry_editor.h"
#include "client/users_dialog.h"
#include "client/users_model.h"
#include "kit/postgres_server.h"
#include "kit/printers.h"
#include "kit/wait.h"

#include <keeper/sqlite_users_store.h>
#include <keeper/users_store_address.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string_view>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QHeaderView>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace keeper {
// Google Test calls this to print an Entry in failure messages, as {Name Rank [safe] [shit]
// "Reason" AddedBy AddedAt}. For example, Rowan at rank 90 on the safelist prints as {Rowan 90
// safe "" Sable 1780000000000}.
inline void PrintTo(const Entry& e, std::ostream* os) {
  *os << '{' << e.Name.toStdString() << ' ' << e.Rank << (e.Safelist ? " safe" : "") << (e.Shitlist ? " shit" : "")
      << " \"" << e.Reason.toStdString() << "\" " << e.AddedBy.toStdString() << ' ' << e.AddedAt << '}';
}
}  // namespace keeper

using dravel::UsersDialog;
using keeper::Entry;
using keeper::SqliteUsersStore;

namespace {

// The tests below take a day earlier as kNoon - 86'400'000, a day in milliseconds, so this value
// counts milliseconds.
constexpr qint64 kNoon = 1'780'000'000'000;  // a fixed "Added at"

// Each test gets its own temporary folder and its own database path inside it. The file itself
// does not exist until a store or the dialog opens it.
struct UsersDialogTest : ::testing::Test {
  QTemporaryDir dir;
  // This depends on dir. Members are initialised in declaration order, so dir must stay declared
  // above file.
  QString file = dir.filePath(QStringLiteral("users.db"));

  // Another connection to the same file, as another bot or program has.
  std::unique_ptr<SqliteUsersStore> other() {
    QString error;
    // CreateIfMissing lets a test fill the database through this connection before any dialog has
    // created the file.
    auto store = SqliteUsersStore::Open(file, SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    // EXPECT rather than ASSERT, because Google Test's ASSERT macros only work in functions
    // returning void. A failed open still returns null, and the caller then fails when it uses it.
    EXPECT_TRUE(store) << error.toStdString();
    return store;
  }
  static void put(SqliteUsersStore& store, Entry e) {
    QString error;
    EXPECT_TRUE(store.PutEntry(e, &error)) << error.toStdString();
  }
  static std::vector<Entry> entries(SqliteUsersStore& store) {
    // Loads the whole snapshot and keeps only its entries, so comparisons ignore bans, rules and
    // history.
    keeper::UsersSnapshot s;
    QString error;
    EXPECT_TRUE(store.Load(&s, &error)) << error.toStdString();
    return s.Entries;
  }

  // Until what the dialog asked of its file has come back.
  static void settle(const UsersDialog& dlg) {
    // Fails the test, instead of hanging, if the dialog is still busy when waitUntil's limit runs
    // out.
    ASSERT_TRUE(waitUntil([&] { return !dlg.busy(); }, 30000));
  }

  // The table as shown (filtered and sorted): each row's cells joined with "|".
  static QStringList shown(const UsersDialog& dlg, const char* table = "tblusers") {
    // This is the view's model, the one the table shows through, so rows come back filtered and
    // sorted as on screen. A wrong table name gives a null pointer here.
    const QAbstractItemModel* m = dlg.findChild<QTableView*>(QLatin1String(table))->model();
    QStringList rows;
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < m->columnCount(); ++c) cells.append(m->index(r, c).data().toString());
      // Empty cells keep their place between the bars. For example, brisa has no flags and no
      // reason, so its row reads "brisa|20|||Rowan|" followed by the time.
      rows.append(cells.join(u'|'));
    }
    return rows;
  }
  // Clicks the button; a dialog it closes is gone afterwards.
  static void click(const QWidget& parent, const char* name) {
    auto* button = parent.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    // Runs pending deleteLater deletions, so an editor or message box the click closed is
    // destroyed now. Without this, a later findChild could find the old, closed one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void selectRow(UsersDialog& dlg, int row) {
    dlg.findChild<QTableView*>(QStringLiteral("tblusers"))->selectRow(row);
  }
  static dravel::UserEntryEditor* editor(const UsersDialog& dlg) {
    // Finds the editor the dialog opened as its child, by object name; null when none is open.
    return dlg.findChild<dravel::UserEntryEditor*>(QStringLiteral("UserEntryEditor"));
  }
};

// Every entry made here has "Added at" kNoon; AuthorRank and any other field not listed keeps
// Entry's default.
Entry entry(const char* name, int rank, bool safe, bool shit, const char* reason, const char* by) {
  return {name, rank, safe, shit, reason, by, kNoon};
}

TEST_F(UsersDialogTest, ListsSortsAndFiltersTheDatabase) {
  {
    auto store = other();
    put(*store, entry("Rowan", 90, true, false, "", "Sable"));
    put(*store, entry("spam*", 0, false, true, "advertising", "Rowan"));
    put(*store, entry("brisa", 20, false, false, "", "Rowan"));
  }
  // The entries were written through a separate connection that is closed by now. The dialog reads
  // them from the file itself, and settle waits for that load.
  UsersDialog dlg(file);
  settle(dlg);
  ASSERT_TRUE(dlg.isOpen());
  const QString at = dravel::UsersModel::timeText(kNoon);
  // Case is ignored, so brisa sorts before Rowan, and Rowan before spam*.
  EXPECT_EQ(shown(dlg), (QStringList{"brisa|20|||Rowan|" + at, "Rowan|90|Safelist||Sable|" + at,
                                     "spam*|0|Shitlist|advertising|Rowan|" + at}))
      << "by name, without regard to case";

  auto* table = dlg.findChild<QTableView*>(QStringLiteral("tblusers"));
  table->sortByColumn(dravel::UsersModel::Rank, Qt::DescendingOrder);
  EXPECT_EQ(shown(dlg).size(), 3);
  EXPECT_TRUE(shown(dlg).first().startsWith(u"Rowan|90")) << "ranks sort as numbers";
  EXPECT_TRUE(shown(dlg).last().startsWith(u"spam*|0"));

  // Only spam*'s row has "Shitlist" in a cell, so typing SHIT in capitals leaves that one row.
  QTest::keyClicks(dlg.findChild<QLineEdit*>(QStringLiteral("txtfilter")), QStringLiteral("SHIT"));
  EXPECT_EQ(shown(dlg), QStringList{"spam*|0|Shitlist|advertising|Rowan|" + at}) << "any column, any case";
}

TEST_F(UsersDialogTest, AddsEditsAndRemovesEntries) {
  UsersDialog dlg(file);
  // A fixed clock makes the dialog stamp new entries with kNoon, so they compare equal to
  // entry(...).
  dlg.setClock([] { return kNoon; });
  dlg.show();
  settle(dlg);
  ASSERT_TRUE(dlg.isOpen());
  auto store = other();

  click(dlg, "cmdadd");
  dravel::UserEntryEditor* add = editor(dlg);
  ASSERT_NE(add, nullptr);
  auto* ok = add->findChild<QPushButton*>(QStringLiteral("cmdok"));
  EXPECT_FALSE(ok->isEnabled()) << "no name yet";
  // "Bad Guy" holds a space, so OK stays greyed. setText then replaces the whole name with one
  // that is accepted.
  QTest::keyClicks(add->findChild<QLineEdit*>(QStringLiteral("txtname")), QStringLiteral("Bad Guy"));
  EXPECT_FALSE(ok->isEnabled()) << "names hold no blank";
  add->findChild<QLineEdit*>(QStringLiteral("txtname"))->setText(QStringLiteral("troll?"));
  add->findChild<QCheckBox*>(QStringLiteral("chkshit"))->setChecked(true);
  add->findChild<QLineEdit*>(QStringLiteral("txtreason"))->setText(QStringLiteral("flooding"));
  click(*add, "cmdok");
  settle(dlg);
  // An entry added from the dialog has kAuthor as its author and rank 0 unless the spin box is
  // changed.
  const Entry added = entry("troll?", 0, false, true, "flooding", UsersDialog::kAuthor);
  EXPECT_EQ(entries(*store), std::vector<Entry>{added});
  EXPECT_EQ(shown(dlg).size(), 1);

  // Edited, renamed: the old entry goes, the new one takes its place.
  selectRow(dlg, 0);
  click(dlg, "cmdedit");
  dravel::UserEntryEditor* edit = editor(dlg);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->findChild<QLineEdit*>(QStringLiteral("txtreason"))->text(), QStringLiteral("flooding"));
  edit->findChild<QLineEdit*>(QStringLiteral("txtname"))->setText(QStringLiteral("Brisa"));
  edit->findChild<QSpinBox*>(QStringLiteral("spnrank"))->setValue(40);
  edit->findChild<QCheckBox*>(QStringLiteral("chkshit"))->setChecked(false);
  edit->findChild<QCheckBox*>(QStringLiteral("chksafe"))->setChecked(true);
  click(*edit, "cmdok");
  settle(dlg);
  // After the rename the store holds only Brisa. Reason, author and time carry over from troll?.
  EXPECT_EQ(entries(*store), std::vector<Entry>{entry("Brisa", 40, true, false, "flooding", UsersDialog::kAuthor)});

  // Removed after a yes; a no keeps it.
  for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
    selectRow(dlg, 0);
    click(dlg, "cmdremove");
    auto* confirm = dlg.findChild<QMessageBox*>(QStringLiteral("confirmRemove"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->button(answer), Qt::LeftButton);
    // Destroys the answered message box, so the next round's findChild finds the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle(dlg);
    EXPECT_EQ(entries(*store).size(), answer == QMessageBox::Yes ? 0u : 1u);
    EXPECT_EQ(shown(dlg).size(), answer == QMessageBox::Yes ? 0 : 1);
  }
}

// The dialog is not asked to look: the database's own word of the change
// (the watch on the file, the server's notice) brings it.
class UsersDialogWatch : public UsersDialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UsersDialogWatch, ShowsWhatAnotherConnectionChangedUnasked) {
  QString address = file;
  // false runs against the SQLite file and true against a PostgreSQL database; with no server to
  // be had, the PostgreSQL run is skipped.
  if (GetParam()) {
    QString why;
    PostgresServer* server = PostgresServer::Shared(&why);
    if (!server) GTEST_SKIP() << why.toStdString();
    // A new database for each run, so no rows are left over from another test.
    address = server->Address(server->NewDatabase());
  }
  UsersDialog dlg(address);
  settle(dlg);
  ASSERT_TRUE(dlg.isOpen());
  QString error;
  // Opened only once the dialog has created the database, hence ExistingOnly.
  auto store = keeper::OpenUsersStore(address, SqliteUsersStore::OpenMode::ExistingOnly, &error);
  ASSERT_TRUE(store) << error.toStdString();
  ASSERT_TRUE(store->PutEntry(entry("Sable", 70, false, false, "", "Rowan"), &error)) << error.toStdString();
  // Well inside the five seconds of the slow look kept for a database that cannot tell.
  ASSERT_TRUE(waitUntil([&] { return shown(dlg).size() == 1; }, 4000)) << "no word of the change";
  EXPECT_TRUE(shown(dlg).first().startsWith(u"Sable|70"));

  // A row selected before another's change stays selected after it.
  selectRow(dlg, 0);
  ASSERT_TRUE(store->PutEntry(entry("Sable", 75, false, false, "", "Rowan"), &error));
  // Ash sorts before Sable, so Sable moves from row 0 to row 1. The selection must follow the
  // entry, not the row number.
  ASSERT_TRUE(store->PutEntry(entry("Ash", 10, false, false, "", "Rowan"), &error));
  ASSERT_TRUE(waitUntil(
      [&] { return shown(dlg).size() == 2 && !shown(dlg).filter(QStringLiteral("Sable|75|")).isEmpty(); }, 3000));
  auto* table = dlg.findChild<QTableView*>(QStringLiteral("tblusers"));
  const QModelIndexList selected = table->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected.first().data().toString(), QStringLiteral("Sable"));
  // Column 1 is the rank, which is now the new 75, not 70.
  EXPECT_EQ(selected.first().siblingAtColumn(1).data().toInt(), 75);
}

// Names the two runs SqliteFile and PostgreSQL in the test names.
INSTANTIATE_TEST_SUITE_P(Databases, UsersDialogWatch, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "PostgreSQL" : "SqliteFile");
                         });

TEST_F(UsersDialogTest, AFileThatIsNotADatabaseIsReportedAndLeftAlone) {
  const QByteArray bytes = "these are not the users you are looking for\n";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  UsersDialog dlg(file);
  dlg.show();
  settle(dlg);
  // The error names the file and Add stays greyed. The bytes read back below show the dialog wrote
  // nothing over the file.
  EXPECT_FALSE(dlg.isOpen());
  auto* error = dlg.findChild<QLabel*>(QStringLiteral("lblerror"));
  EXPECT_TRUE(error->isVisible());
  EXPECT_TRUE(error->text().contains(file)) << error->text().toStdString();
  EXPECT_FALSE(dlg.findChild<QPushButton*>(QStringLiteral("cmdadd"))->isEnabled());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
}

TEST_F(UsersDialogTest, AnotherWriterHoldingTheFileNeverHoldsUpTheWindow) {
  UsersDialog dlg(file);
  dlg.setClock([] { return kNoon; });
  dlg.show();
  settle(dlg);
  ASSERT_TRUE(dlg.isOpen());
  // Another connection takes the write lock and keeps it.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &holder), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, and holds it until COMMIT, so every other
  // writer must wait for it.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  click(dlg, "cmdadd");
  dravel::UserEntryEditor* add = editor(dlg);
  ASSERT_NE(add, nullptr);
  add->findChild<QLineEdit*>(QStringLiteral("txtname"))->setText(QStringLiteral("delta"));
  click(*add, "cmdok");
  // Back in the window at once, the write waiting on the dialog's own thread.
  EXPECT_TRUE(dlg.busy());
  // Asks for a look at the database and runs the event loop for a while. The held lock must still
  // keep both the write and the list waiting.
  dlg.poll();
  runEventLoopFor(200);
  EXPECT_TRUE(dlg.busy());
  EXPECT_TRUE(shown(dlg).isEmpty());

  // Once the lock is given back, the waiting write goes through. The empty error label shows that
  // the wait was not reported as a failure.
  EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);
  settle(dlg);
  EXPECT_TRUE(dlg.findChild<QLabel*>(QStringLiteral("lblerror"))->text().isEmpty());
  ASSERT_EQ(shown(dlg).size(), 1);
  EXPECT_TRUE(shown(dlg).first().startsWith(u"delta|0"));
  auto store = other();
  EXPECT_EQ(entries(*store), std::vector<Entry>{entry("delta", 0, false, false, "", UsersDialog::kAuthor)});
}

TEST_F(UsersDialogTest, AFileDeletedUnderTheDialogIsReportedAndNothingIsShownAsSaved) {
  UsersDialog dlg(file);
  dlg.setClock([] { return kNoon; });
  dlg.show();
  settle(dlg);
  // Also removes the -wal and -shm files SQLite keeps beside the database, so none of the database
  // is left on disk.
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(file + QLatin1String(suffix));
  click(dlg, "cmdadd");
  dravel::UserEntryEditor* add = editor(dlg);
  ASSERT_NE(add, nullptr);
  add->findChild<QLineEdit*>(QStringLiteral("txtname"))->setText(QStringLiteral("delta"));
  click(*add, "cmdok");
  settle(dlg);
  auto* error = dlg.findChild<QLabel*>(QStringLiteral("lblerror"));
  EXPECT_TRUE(error->isVisible());
  // The error names the deleted file. The empty table shows the entry is not displayed as if it
  // had been saved.
  EXPECT_EQ(error->text(), QStringLiteral("Users database %1: the file was deleted").arg(file));
  EXPECT_TRUE(shown(dlg).isEmpty());
}

TEST_F(UsersDialogTest, AnEditKeepsWhoMadeTheEntryAndWhenAndWarnsOfBothLists) {
  // One day before kNoon, so an author and time the edit kept can be told apart from ones the
  // dialog's clock stamped.
  constexpr qint64 kEarlier = kNoon - 86'400'000;
  {
    auto store = other();
    Entry made = entry("Rowan", 90, false, false, "", "Sable");
    made.AddedAt = kEarlier;
    made.AuthorRank = 95;
    put(*store, made);
  }
  UsersDialog dlg(file);
  dlg.setClock([] { return kNoon; });
  dlg.show();
  settle(dlg);
  selectRow(dlg, 0);
  click(dlg, "cmdedit");
  dravel::UserEntryEditor* edit = editor(dlg);
  ASSERT_NE(edit, nullptr);
  auto* warning = edit->findChild<QLabel*>(QStringLiteral("lblwarning"));
  ASSERT_NE(warning, nullptr);
  auto* safe = edit->findChild<QCheckBox*>(QStringLiteral("chksafe"));
  auto* shit = edit->findChild<QCheckBox*>(QStringLiteral("chkshit"));
  const struct {
    bool safe, shit, warned;
  } ticks[] = {{true, false, false}, {true, true, true}, {false, true, false}, {true, true, true}};
  for (const auto& t : ticks) {
    safe->setChecked(t.safe);
    shit->setChecked(t.shit);
    EXPECT_EQ(warning->isVisible(), t.warned) << t.safe << t.shit;
  }
  edit->findChild<QSpinBox*>(QStringLiteral("spnrank"))->setValue(80);
  click(*edit, "cmdok");
  settle(dlg);
  // The edit changes the rank and the last ticks, both lists. Author Sable, time kEarlier and
  // AuthorRank 95 stay as the entry was made.
  Entry kept = entry("Rowan", 80, true, true, "", "Sable");
  kept.AddedAt = kEarlier;
  kept.AuthorRank = 95;
  auto store = other();
  EXPECT_EQ(entries(*store), std::vector<Entry>{kept});
}

TEST_F(UsersDialogTest, TheOwnerIsOneWordWhereverTheEntryWasMade) {
  {
    auto store = other();
    put(*store, entry("byKeeper", 10, false, false, "", "owner"));
    put(*store, entry("byOldDialog", 10, false, false, "", "(owner)"));
  }
  UsersDialog dlg(file);
  dlg.setClock([] { return kNoon; });
  dlg.show();
  settle(dlg);
  click(dlg, "cmdadd");
  dravel::UserEntryEditor* add = editor(dlg);
  ASSERT_NE(add, nullptr);
  add->findChild<QLineEdit*>(QStringLiteral("txtname"))->setText(QStringLiteral("byDialog"));
  click(*add, "cmdok");
  settle(dlg);
  QStringList authors;
  for (const QString& row : shown(dlg))
    authors.append(row.section(u'|', dravel::UsersModel::AddedBy, dravel::UsersModel::AddedBy));
  // "owner", "(owner)" and the dialog's own kAuthor all show as the same word.
  EXPECT_EQ(authors, (QStringList{"owner", "owner", "owner"}));
}

TEST_F(UsersDialogTest, EveryHeadingIsWholeWithItsSortMark) {
  UsersDialog dlg(file);
  dlg.show();
  settle(dlg);
  for (const char* name : {"tblusers", "tblbans"}) {
    QHeaderView* header = dlg.findChild<QTableView*>(QLatin1String(name))->horizontalHeader();
    // Setting the sort mark on each column in turn checks that the column is wide enough for its
    // heading with the mark.
    for (int c = 0; c < header->count() - 1; ++c) {  // the last one stretches
      header->setSortIndicator(c, Qt::AscendingOrder);
      EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << name << " column " << c;
    }
  }
}

TEST_F(UsersDialogTest, TheBansTabShowsTheKeepersBansAndLiftsThem) {
  {
    auto store = other();
    QString error;
    ASSERT_TRUE(store->PutBan({"Op Rowan", "Bob", "flooding", "owner", kNoon, keeper::kOwnerRank}, &error));
    ASSERT_TRUE(store->PutBan({"Lobby", "Troll", "", "Sable", kNoon, 70}, &error));
  }
  UsersDialog dlg(file);
  dlg.show();
  settle(dlg);
  const QString at = dravel::UsersModel::timeText(kNoon);
  // Bans sort by their first column, so Lobby comes before Op Rowan. Troll has no reason, so its
  // row ends with an empty cell.
  EXPECT_EQ(shown(dlg, "tblbans"),
            (QStringList{"Lobby|Troll|Sable|" + at + "|", "Op Rowan|Bob|owner|" + at + "|flooding"}));

  auto* tabs = dlg.findChild<QTabWidget*>(QStringLiteral("tabs"));
  ASSERT_NE(tabs, nullptr);
  // Tab 1 is the bans, where the entry buttons must be greyed.
  tabs->setCurrentIndex(1);
  for (const char* name : {"cmdadd", "cmdedit", "cmdremove"})
    EXPECT_FALSE(dlg.findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name << " acts on the entries";
  // Row 1 is Bob's ban after that sort, so only Troll's ban is left afterwards, in the table and
  // in the store alike.
  dlg.findChild<QTableView*>(QStringLiteral("tblbans"))->selectRow(1);
  click(dlg, "cmdlift");
  settle(dlg);
  EXPECT_EQ(shown(dlg, "tblbans"), (QStringList{"Lobby|Troll|Sable|" + at + "|"}));
  auto store = other();
  keeper::UsersSnapshot s;
  QString error;
  ASSERT_TRUE(store->Load(&s, &error));
  ASSERT_EQ(s.Bans.size(), 1u);
  EXPECT_EQ(s.Bans.front().Name, QByteArray("Troll"));
}

using Kind = keeper::Rule::Kind;

dravel::RuleEditor* ruleEditor(const UsersDialog& dlg) {
  return dlg.findChild<dravel::RuleEditor*>(QStringLiteral("RuleEditor"));
}

std::vector<keeper::Rule> rulesIn(SqliteUsersStore& store) {
  keeper::UsersSnapshot s;
  QString error;
  EXPECT_TRUE(store.Load(&s, &error)) << error.toStdString();
  return s.Rules;
}

void chooseKind(dravel::RuleEditor& editor, Kind kind) {
  auto* kinds = editor.findChild<QComboBox*>(QStringLiteral("cbokind"));
  // The combo's item data holds each kind as an int. For a kind that is not listed, findData
  // returns -1, which leaves nothing chosen.
  kinds->setCurrentIndex(kinds->findData(int(kind)));
}

// Each kind shows the fields it reads, and keeps none of the others.
TEST(RuleEditor, ShowsAndKeepsOnlyTheFieldsOfItsKind) {
  struct Case {
    Kind kind;
    std::vector<const char*> shown;
    keeper::Rule expected;  // from a rule with every field filled
  };
  // Every field is filled, so each case shows which fields its kind keeps and which it clears.
  const keeper::Rule full{7, Kind::Phrase, "*gold*", 5, 10, "ads", "Sable", kNoon, 60};
  const auto rule = [&](Kind kind, const char* text, qint64 limit, qint64 window) {
    keeper::Rule r = full;
    r.What = kind;
    r.Text = text;
    r.Limit = limit;
    r.Window = window;
    return r;
  };
  // Fields a kind does not read come back empty or 0: Ping keeps Limit 5 and drops the text and
  // the window. Product returns its pattern in capitals, "*gold*" becoming "*GOLD*".
  const std::vector<Case> cases{
      {Kind::Phrase, {"txtvalue"}, rule(Kind::Phrase, "*gold*", 0, 0)},
      {Kind::Product, {"txtvalue"}, rule(Kind::Product, "*GOLD*", 0, 0)},
      {Kind::Level, {"cbochoice", "spnlimit"}, rule(Kind::Level, "WAR3", 5, 0)},
      {Kind::Ping, {"chknoudp", "spnlimit"}, rule(Kind::Ping, "", 5, 0)},
      {Kind::Idle, {"spnlimit"}, rule(Kind::Idle, "", 5, 0)},
      {Kind::Flood, {"cbochoice", "spnlimit", "spnwindow"}, rule(Kind::Flood, "talk", 5, 10)},
      {Kind::Protection, {}, rule(Kind::Protection, "", 0, 0)},
  };
  for (const Case& c : cases) {
    // A new editor for each case, each starting from the full rule.
    dravel::RuleEditor editor(full);
    chooseKind(editor, c.kind);
    SCOPED_TRACE(dravel::RulesModel::kindText(c.kind).toStdString());
    for (const char* field : {"txtvalue", "cbochoice", "chknoudp", "spnlimit", "spnwindow"}) {
      const bool expected = std::find(c.shown.begin(), c.shown.end(), std::string_view(field)) != c.shown.end();
      // isHidden rather than isVisible, because the editor is never shown, so isVisible would be
      // false for every field.
      EXPECT_EQ(!editor.findChild<QWidget*>(QLatin1String(field))->isHidden(), expected) << field;
      if (expected) {
        EXPECT_FALSE(editor.findChild<QWidget*>(QLatin1String(field))->accessibleName().isEmpty()) << field;
      }
    }
    EXPECT_EQ(editor.edited(), c.expected);
  }

  // A limit of 0 or an empty pattern leaves nothing to apply: OK stays greyed.
  dravel::RuleEditor editor(keeper::Rule{});
  auto* ok = editor.findChild<QPushButton*>(QStringLiteral("cmdok"));
  EXPECT_FALSE(ok->isEnabled());
  editor.findChild<QLineEdit*>(QStringLiteral("txtvalue"))->setText(QStringLiteral("*spam*"));
  EXPECT_TRUE(ok->isEnabled());
  chooseKind(editor, Kind::Idle);
  EXPECT_FALSE(ok->isEnabled());
  editor.findChild<QSpinBox*>(QStringLiteral("spnlimit"))->setValue(30);
  EXPECT_TRUE(ok->isEnabled());
}

TEST_F(UsersDialogTest, TheRulesTabAddsEditsAndRemovesRulesAndTheHistoryShowsIt) {
  UsersDialog dlg(file);
  dlg.setClock([] { return kNoon; });
  dlg.show();
  settle(dlg);
  ASSERT_TRUE(dlg.isOpen());
  auto store = other();
  auto* tabs = dlg.findChild<QTabWidget*>(QStringLiteral("tabs"));
  // Tab 2 is the rules, where the entry and ban buttons are all greyed.
  tabs->setCurrentIndex(2);
  for (const char* name : {"cmdadd", "cmdedit", "cmdremove", "cmdlift"})
    EXPECT_FALSE(dlg.findChild<QPushButton*>(QLatin1String(name))->isEnabled()) << name;

  click(dlg, "cmdaddrule");
  dravel::RuleEditor* add = ruleEditor(dlg);
  ASSERT_NE(add, nullptr);
  chooseKind(*add, Kind::Flood);
  auto* choice = add->findChild<QComboBox*>(QStringLiteral("cbochoice"));
  choice->setCurrentIndex(choice->findData(QStringLiteral("join")));
  add->findChild<QSpinBox*>(QStringLiteral("spnlimit"))->setValue(3);
  add->findChild<QSpinBox*>(QStringLiteral("spnwindow"))->setValue(20);
  add->findChild<QLineEdit*>(QStringLiteral("txtreason"))->setText(QStringLiteral("rejoins"));
  click(*add, "cmdok");
  settle(dlg);
  std::vector<keeper::Rule> rules = rulesIn(*store);
  ASSERT_EQ(rules.size(), 1u);
  // The Id comes from the store, which gives it when the rule is saved. The other fields are what
  // the editor set, plus the dialog's author and clock.
  const keeper::Rule added{rules[0].Id, Kind::Flood, "join", 3, 20, "rejoins", UsersDialog::kAuthor, kNoon};
  EXPECT_EQ(rules[0], added);
  const QString at = dravel::UsersModel::timeText(kNoon);
  // Limit and window are shown as words, "3 joins" and "in 20 seconds", and the author as "owner".
  EXPECT_EQ(shown(dlg, "tblrules"), QStringList{"Flood|join|3 joins|in 20 seconds|rejoins|owner|" + at});

  // Edited in place: the same rule, who made it and when kept.
  dlg.findChild<QTableView*>(QStringLiteral("tblrules"))->selectRow(0);
  click(dlg, "cmdeditrule");
  dravel::RuleEditor* edit = ruleEditor(dlg);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->findChild<QSpinBox*>(QStringLiteral("spnwindow"))->value(), 20);
  edit->findChild<QSpinBox*>(QStringLiteral("spnlimit"))->setValue(5);
  click(*edit, "cmdok");
  settle(dlg);
  // The copy keeps the Id, author and time, so the compare shows the same rule was edited in
  // place.
  keeper::Rule changed = added;
  changed.Limit = 5;
  EXPECT_EQ(rulesIn(*store), std::vector<keeper::Rule>{changed});

  dlg.findChild<QTableView*>(QStringLiteral("tblrules"))->selectRow(0);
  click(dlg, "cmdremoverule");
  auto* confirm = dlg.findChild<QMessageBox*>(QStringLiteral("confirmRemoveRules"));
  ASSERT_NE(confirm, nullptr);
  QTest::mouseClick(confirm->button(QMessageBox::Yes), Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  settle(dlg);
  EXPECT_TRUE(rulesIn(*store).empty());
  EXPECT_TRUE(shown(dlg, "tblrules").isEmpty());

  // Each change is in the history the tab shows, newest first, by the owner.
  QStringList actions;
  const auto* history = dlg.findChild<QTableView*>(QStringLiteral("tblhistory"))->model();
  for (int row = 0; row < history->rowCount(); ++row) {
    actions.append(history->index(row, dravel::HistoryModel::Action).data().toString());
    EXPECT_EQ(history->index(row, dravel::HistoryModel::Actor).data().toString(), QStringLiteral("owner"));
  }
  // The newest action is first: removed, then changed, then added.
  EXPECT_EQ(actions, (QStringList{"rule removed", "rule changed", "rule added"}));
}

TEST_F(UsersDialogTest, TheHistoryTabFiltersSortsAndShowsKicksAsTheyAreRecorded) {
  auto store = other();
  QString error;
  // Id 0 here; AddHistory is handed the row by pointer. The ban is stamped 1000 after the kick, so
  // it is listed first.
  keeper::HistoryRow first{0, kNoon, "kick", "Sable", "Troll", "Lobby", "rude", "BotA"};
  keeper::HistoryRow second{0, kNoon + 1000, "ban", "phrase rule 1", "Spammer", "Lobby", "ads", "BotB"};
  ASSERT_TRUE(store->AddHistory(&first, &error) && store->AddHistory(&second, &error)) << error.toStdString();
  UsersDialog dlg(file);
  dlg.show();
  settle(dlg);
  const QString at = dravel::UsersModel::timeText(kNoon);
  const QString later = dravel::UsersModel::timeText(kNoon + 1000);
  const QString banRow = later + "|ban|phrase rule 1|Spammer|Lobby|ads|BotB";
  const QString kickRow = at + "|kick|Sable|Troll|Lobby|rude|BotA";
  EXPECT_EQ(shown(dlg, "tblhistory"), (QStringList{banRow, kickRow})) << "newest first";

  auto* table = dlg.findChild<QTableView*>(QStringLiteral("tblhistory"));
  // Actor sorts without regard to case: in descending order Sable comes before "phrase rule 1",
  // though lower-case p has the higher byte.
  table->sortByColumn(dravel::HistoryModel::Actor, Qt::DescendingOrder);
  EXPECT_EQ(shown(dlg, "tblhistory"), (QStringList{kickRow, banRow}));
  // The one filter box filters this tab too. "SPAMMER" matches only the ban's target.
  dlg.findChild<QLineEdit*>(QStringLiteral("txtfilter"))->setText(QStringLiteral("SPAMMER"));
  EXPECT_EQ(shown(dlg, "tblhistory"), QStringList{banRow});
  dlg.findChild<QLineEdit*>(QStringLiteral("txtfilter"))->clear();
  // Sorting back by time, newest first, puts the row added next at the top.
  table->sortByColumn(dravel::HistoryModel::When, Qt::DescendingOrder);

  // A keeper's kick changes no user, yet the tab shows it at the next look.
  keeper::HistoryRow third{0, kNoon + 2000, "kick", "BotA", "Troll", "Lobby", "again", "BotA"};
  ASSERT_TRUE(store->AddHistory(&third, &error));
  // The new kick changes no entry, so poll asks for the look and settle waits for it to come back.
  dlg.poll();
  settle(dlg);
  ASSERT_EQ(shown(dlg, "tblhistory").size(), 3);
  EXPECT_TRUE(shown(dlg, "tblhistory").first().endsWith(u"|kick|BotA|Troll|Lobby|again|BotA"));
}

}  // namespace
