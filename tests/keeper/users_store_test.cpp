// SPDX-License-Identifier: GPL-3.0-or-later
// The users database: shared by processes, durable, refused untouched when it
// is not ours, upgraded from older layouts. The cases that hold for any store
// run on a SQLite file and on a PostgreSQL server alike; those about files and
// their older layouts on SQLite alone.

#include "keeper/keeper.h"
#include "keeper/sqlite_users_store.h"
#include "keeper/users_store_address.h"

#include "kit/postgres_server.h"
#include "kit/printers.h"
#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <string>

#include <sqlite3.h>

#include <csignal>

using keeper::Entry;
using keeper::Keeper;
using keeper::SqliteUsersStore;
using keeper::UsersSnapshot;
using keeper::UsersStore;
using Mode = SqliteUsersStore::OpenMode;

namespace {

// Where a case keeps its users database.
struct Backend {
  // Shown in test output through PrintTo, and used as the suffix of each generated test name by
  // the instantiation below.
  const char* name;
  // When true, SetUp asks the shared PostgreSQL server for a fresh database; when false the case
  // gets a path inside its own temporary directory.
  bool postgres;
};

// Lets gtest print the parameter by its name instead of dumping its bytes.
void PrintTo(const Backend& b, std::ostream* os) { *os << b.name; }

// Each case runs on one backend. SetUp only chooses the address and Open goes through
// keeper::OpenUsersStore, so the test bodies are the same for a file and for a server.
class AnyUsersStore : public ::testing::TestWithParam<Backend> {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // For SQLite the file is not made here: the path does not exist yet, so the first open in a
    // case meets a missing database.
    if (!GetParam().postgres) {
      address_ = dir_.filePath("users.db");
      return;
    }
    QString why;
    PostgresServer* server = PostgresServer::Shared(&why);
    // With no server available the Postgres variant is skipped, and the reason is kept in why;
    // skipping from SetUp means the body never runs.
    if (!server) GTEST_SKIP() << why.toStdString();
    // A new database for every case, so rows left by one case are never seen by another.
    address_ = server->Address(server->NewDatabase());
  }

  // Failure is recorded with EXPECT rather than ASSERT, so the caller still gets the null pointer
  // back and must check it before using it.
  std::unique_ptr<UsersStore> Open(Mode mode = Mode::CreateIfMissing) {
    QString error;
    auto store = keeper::OpenUsersStore(address_, mode, &error);
    EXPECT_TRUE(store) << error.toStdString();
    return store;
  }

  // It must be valid for both backends, since SetUp asserts on it first. It is removed with its
  // contents when the fixture is destroyed.
  QTemporaryDir dir_;
  QString address_;
};

// Every TEST_P on this fixture runs twice, once per backend, and the name function gives them the
// suffixes Sqlite and Postgres.
INSTANTIATE_TEST_SUITE_P(Stores, AnyUsersStore, ::testing::Values(Backend{"Sqlite", false}, Backend{"Postgres", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file-only counterpart of AnyUsersStore::Open, for cases that need SqliteUsersStore members
// or a plain path.
std::unique_ptr<SqliteUsersStore> OpenOrFail(const QString& path, Mode mode = Mode::CreateIfMissing) {
  QString error;
  auto store = SqliteUsersStore::Open(path, mode, &error);
  EXPECT_TRUE(store) << error.toStdString();
  return store;
}

// Collecting into a set makes the comparison ignore order. A failed Load is recorded and yields an
// empty set, so the caller's comparison fails too.
QSet<QByteArray> Names(UsersStore& store) {
  UsersSnapshot snapshot;
  QString error;
  EXPECT_TRUE(store.Load(&snapshot, &error)) << error.toStdString();
  QSet<QByteArray> names;
  for (const Entry& e : snapshot.Entries) names.insert(e.Name);
  return names;
}

// The access list as the first layout of the file held it, alone.
const std::string kFirstLayout = R"(CREATE TABLE entries (
    name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    rank INTEGER NOT NULL DEFAULT 0 CHECK (rank BETWEEN 0 AND 100),
    safelist INTEGER NOT NULL DEFAULT 0 CHECK (safelist IN (0, 1)),
    shitlist INTEGER NOT NULL DEFAULT 0 CHECK (shitlist IN (0, 1)),
    reason TEXT NOT NULL DEFAULT '',
    added_by TEXT NOT NULL DEFAULT '',
    added_at INTEGER NOT NULL DEFAULT 0);
)";

// Runs raw SQL on a file, as another program (or an earlier version of ours) would.
void RunSql(const QString& path, const std::string& sql) {
  // sqlite3_open creates the file when it is missing, so this also makes new files. An ASSERT
  // failure returns from RunSql only, not from the calling test.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
  char* message = nullptr;
  // sqlite3_exec runs the statements one after another and stops at the first error, whose text
  // lands in message.
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
  // message is allocated by SQLite and must be freed with sqlite3_free; freeing it when it is null
  // is allowed.
  sqlite3_free(message);
  sqlite3_close(db);
}

// Only complete lines are used. The unfinished tail after the last newline is returned so the
// caller can put it in front of the next read. For example, "confirmed a0\nconf" adds a0 and
// returns "conf". The 10 in mid is the length of "confirmed ".
QByteArray Confirmed(const QByteArray& output, QSet<QByteArray>* names) {
  QByteArray rest = output;
  qsizetype end;
  while ((end = rest.indexOf('\n')) >= 0) {
    const QByteArray line = rest.left(end);
    if (line.startsWith("confirmed ")) names->insert(line.mid(10));
    rest = rest.mid(end + 1);
  }
  return rest;
}

TEST_P(AnyUsersStore, TwoProcessesAddingAtOnceLoseNothing) {
  const QString path = address_;
  // The writers add first0..first149 and second0..second149. The names never overlap, so 150 each
  // means 300 distinct names in the end.
  constexpr int kEach = 150;
  QProcess first, second;
  // Both start on a missing file (an empty database): creating it is part of the race.
  first.start(KEEPER_STORE_WRITER, {"add", path, "first", QString::number(kEach)});
  // Both are started before either is waited on, so their writes can interleave.
  second.start(KEEPER_STORE_WRITER, {"add", path, "second", QString::number(kEach)});
  ASSERT_TRUE(first.waitForFinished(120000));
  ASSERT_TRUE(second.waitForFinished(120000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
  QSet<QByteArray> confirmed;
  // Both processes have exited and every line ends in a newline, so the tail that Confirmed
  // returns is empty and can be dropped.
  Confirmed(first.readAllStandardOutput() + second.readAllStandardOutput(), &confirmed);
  EXPECT_EQ(confirmed.size(), 2 * kEach);

  // ExistingOnly shows that the writers themselves created the database. Set equality means no
  // confirmed add was lost and nothing unconfirmed appeared.
  auto store = Open(Mode::ExistingOnly);
  ASSERT_TRUE(store);
  EXPECT_EQ(Names(*store), confirmed);
}

TEST_P(AnyUsersStore, KilledWriterLeavesEveryConfirmedChange) {
  const QString path = address_;
  QProcess writer;
  // The count is far more than the writer can reach before the kill, so it is always still writing
  // when it dies.
  writer.start(KEEPER_STORE_WRITER, {"add", path, "entry", "1000000"});
  ASSERT_TRUE(writer.waitForStarted());
  QSet<QByteArray> confirmed;
  QByteArray pending;
  QElapsedTimer clock;
  clock.start();
  // waitForReadyRead gives up after one second, so the loop keeps checking the 60-second limit
  // even when the writer prints nothing.
  while (confirmed.size() < 40 && clock.elapsed() < 60000) {
    writer.waitForReadyRead(1000);
    // pending carries a half-read line over to the next read, so a name split across two reads is
    // still counted once.
    pending = Confirmed(pending + writer.readAllStandardOutput(), &confirmed);
  }
  ASSERT_GE(confirmed.size(), 40);
  ::kill(pid_t(writer.processId()), SIGKILL);  // in the middle of its next write
  ASSERT_TRUE(writer.waitForFinished(10000));
  EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
  // Collects confirmations that were printed before the kill but not yet read.
  Confirmed(pending + writer.readAllStandardOutput(), &confirmed);

  auto store = Open(Mode::ExistingOnly);
  ASSERT_TRUE(store);
  const QSet<QByteArray> kept = Names(*store);
  // Each confirmed name must have survived the kill.
  for (const QByteArray& name : confirmed) EXPECT_TRUE(kept.contains(name)) << name.constData();
  // At most the one write under way when it died went in without its confirmation.
  EXPECT_LE(kept.size(), confirmed.size() + 1);
}

// From here on, files alone: their permissions, their creation and the
// layouts older than PostgreSQL servers ever held.

struct Unreadable {
  // Used as the test name suffix, and NoPermission also picks the helper-process path in the test
  // body.
  const char* name;
  // Builds the unreadable thing at the given path inside the case's directory.
  std::function<void(const QString& path)> make;
  // A fragment the error text must contain.
  const char* reason;
};

void PrintTo(const Unreadable& u, std::ostream* os) { *os << u.name; }

class UnreadableFile : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableFile, IsReportedAndLeftAsItWas) {
  QTemporaryDir dir;
  // Others may list and enter the directory, so an unprivileged helper can reach the file, and
  // only the file's own permissions decide whether it can be read.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOther | QFileDevice::ExeOther);
  const QString path = dir.filePath("users.db");
  GetParam().make(path);
  const auto snapshot = [&] {
    QByteArray state;
    // Takes hidden entries too, so any journal or side file an open might leave behind would show
    // up. Each entry adds its name and permission bits, and readable files add their contents.
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
      state += f.fileName().toUtf8() + ' ' + QByteArray::number(int(f.permissions())) + '\n';
      QFile file(f.filePath());
      // The NoPermission file cannot be read by this process unless it runs as root, so then only
      // its name and permissions count.
      if (f.isFile() && file.open(QIODevice::ReadOnly)) state += file.readAll();
    }
    return state;
  };
  const QByteArray before = snapshot();

  QString error;
  // Both modes must refuse. CreateIfMissing in particular must not replace a bad file with a fresh
  // database.
  for (Mode mode : {Mode::ExistingOnly, Mode::CreateIfMissing}) {
    // The helper always opens with ExistingOnly, so for this case both passes of the loop do the
    // same thing.
    if (QByteArray(GetParam().name) == "NoPermission") {
      // Run as a user who may not read it (root may read anything).
      QProcess opener;
      opener.start(KEEPER_STORE_WRITER, {"open", path});
      ASSERT_TRUE(opener.waitForFinished(30000));
      // The helper prints the open error on stdout; trimmed drops its newline.
      error = QString::fromUtf8(opener.readAllStandardOutput().trimmed());
    } else {
      EXPECT_FALSE(SqliteUsersStore::Open(path, mode, &error));
    }
    // Every error has the form "Users database PATH: REASON".
    EXPECT_TRUE(error.startsWith("Users database " + path + ": ")) << error.toStdString();
    EXPECT_TRUE(error.contains(GetParam().reason)) << error.toStdString();
    EXPECT_FALSE(error.contains('\n'));
    // Refusing must leave the directory exactly as it was: same entries, permissions and bytes.
    EXPECT_EQ(snapshot(), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    UsersStore, UnreadableFile,
    ::testing::Values(
        Unreadable{"GarbageBytes",
                   [](const QString& path) {
                     QFile f(path);
                     ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                     // A page of one repeated byte and some text, so the file does not begin with
                     // the SQLite header.
                     f.write(QByteArray(4096, '\x5a') + "not a database at all");
                   },
                   "file is not a database"},
        Unreadable{"Folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, "is a folder"},
        Unreadable{"NoPermission",
                   [](const QString& path) {
                     // A real SQLite database, so the only thing that stops reading is the
                     // permission set next.
                     RunSql(path, "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
                     // Owner write only and no read bit for anyone.
                     QFile::setPermissions(path, QFileDevice::WriteOwner);
                   },
                   "permission denied"},
        Unreadable{
            "AnotherProgramsDatabase",
            [](const QString& path) { RunSql(path, "CREATE TABLE notes (text); INSERT INTO notes VALUES ('x');"); },
            "not a users database"},
        Unreadable{
            "NewerLayout",
            [](const QString& path) {
              // The same application_id that the upgrade cases put in their files, with
              // user_version 9, above the highest layout this build reads (5, per the expected
              // message).
              RunSql(path, "CREATE TABLE entries (name); PRAGMA application_id = 1364609872; PRAGMA user_version = 9;");
            },
            "made by a newer version of this program (layout 9; this one reads up to 5)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UsersStore, MissingFileIsMadeOnlyWhenAsked) {
  QTemporaryDir dir;
  const QString path = dir.filePath("users.db");
  QString error;
  // ExistingOnly on a missing path gives this exact message and creates nothing.
  EXPECT_FALSE(SqliteUsersStore::Open(path, Mode::ExistingOnly, &error));
  EXPECT_EQ(error, "Users database " + path + ": no such file");
  EXPECT_FALSE(QFile::exists(path));
  // The default mode, CreateIfMissing, makes the file.
  EXPECT_TRUE(OpenOrFail(path));
  EXPECT_TRUE(QFile::exists(path));
  // It holds users' mail: its owner's alone.
  EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A file as the first layout left it: the access list alone.
TEST(UsersStore, OldLayoutIsUpgradedKeepingItsEntries) {
  QTemporaryDir dir;
  const QString path = dir.filePath("users.db");
  // Layout 1 with the application id, holding two entries. The second was added by the first,
  // which is what the author-rank check below depends on.
  RunSql(path, kFirstLayout + R"(INSERT INTO entries VALUES ('Veteran', 90, 1, 0, '', 'someone', 12345);
                  INSERT INTO entries VALUES ('Lurker*', 0, 0, 1, 'lurks', 'Veteran', 12346);
                  PRAGMA application_id = 1364609872; PRAGMA user_version = 1;)");
  // The upgrade happens on opening an existing file, before any call on the store.
  auto store = OpenOrFail(path, Mode::ExistingOnly);
  ASSERT_TRUE(store);
  QString error;
  // Passed by pointer and later compared whole with what Load returns, so the object as AddMail
  // leaves it must equal the stored row.
  keeper::Mail mail{0, "Veteran", "Bob", "welcome back", 5};
  EXPECT_TRUE(store->AddMail(&mail, &error)) << error.toStdString();
  // Layout 1 had no bans table, so this write succeeding shows the upgrade created it.
  EXPECT_TRUE(store->PutBan({"Clan Test", "Evader", "why", "Bob", 6}, &error)) << error.toStdString();
  UsersSnapshot snapshot;
  ASSERT_TRUE(store->Load(&snapshot, &error));
  // An entry made by a user takes the rank that user holds now (0 for someone with no entry).
  ASSERT_EQ(snapshot.Entries.size(), 2u);
  // Veteran was added by someone with no entry, so its eighth field, the author rank, is 0.
  // Lurker* was added by Veteran, whose rank is 90, so it gets 90.
  EXPECT_EQ(snapshot.Entries[0], (Entry{"Veteran", 90, true, false, {}, "someone", 12345, 0}));
  EXPECT_EQ(snapshot.Entries[1], (Entry{"Lurker*", 0, false, true, "lurks", "Veteran", 12346, 90}));
  EXPECT_EQ(snapshot.Mails, std::vector<keeper::Mail>{mail});
  ASSERT_EQ(snapshot.Bans.size(), 1u);
  // Closes the store before a raw connection reads the header.
  store.reset();

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
  sqlite3_stmt* version = nullptr;
  // Reads user_version straight from the file to check that the upgrade wrote the current
  // kSchemaVersion.
  sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
  ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(version, 0), SqliteUsersStore::kSchemaVersion);
  sqlite3_finalize(version);
  sqlite3_close(db);
}

// A file of the layout before scripts: its users, bans and mail stay, and
// scripts' values go in beside them.
TEST(UsersStore, LayoutTwoIsUpgradedForScriptValues) {
  QTemporaryDir dir;
  const QString path = dir.filePath("users.db");
  // Layout 2 is layout 1 plus the bans and mail tables, each with one row here.
  RunSql(path, kFirstLayout + R"(CREATE TABLE bans (
                    channel TEXT NOT NULL COLLATE NOCASE,
                    name TEXT NOT NULL COLLATE NOCASE,
                    reason TEXT NOT NULL DEFAULT '',
                    banned_by TEXT NOT NULL DEFAULT '',
                    banned_at INTEGER NOT NULL DEFAULT 0,
                    PRIMARY KEY (channel, name));
                  CREATE TABLE mail (
                    id INTEGER PRIMARY KEY,
                    recipient TEXT NOT NULL COLLATE NOCASE,
                    sender TEXT NOT NULL DEFAULT '',
                    text TEXT NOT NULL DEFAULT '',
                    sent_at INTEGER NOT NULL DEFAULT 0);
                  CREATE INDEX mail_by_recipient ON mail (recipient);
                  INSERT INTO entries VALUES ('Veteran', 90, 1, 0, '', 'someone', 12345);
                  INSERT INTO bans VALUES ('Clan Test', 'Evader', 'why', 'Bob', 6);
                  INSERT INTO mail VALUES (7, 'Veteran', 'Bob', 'welcome back', 5);
                  PRAGMA application_id = 1364609872; PRAGMA user_version = 2;)");
  {
    // The block closes this store before the reopen below, so the script value must survive a
    // close.
    auto store = OpenOrFail(path, Mode::ExistingOnly);
    ASSERT_TRUE(store);
    UsersSnapshot snapshot;
    QString error;
    ASSERT_TRUE(store->Load(&snapshot, &error)) << error.toStdString();
    EXPECT_EQ(snapshot.Entries, std::vector<Entry>{(Entry{"Veteran", 90, true, false, {}, "someone", 12345, 0})});
    EXPECT_EQ(snapshot.Mails, std::vector<keeper::Mail>{(keeper::Mail{7, "Veteran", "Bob", "welcome back", 5})});
    ASSERT_EQ(snapshot.Bans.size(), 1u);
    // Layout 2 had no script_values table, so this write succeeding shows the upgrade added one.
    EXPECT_TRUE(store->PutValue("seen.js", "seen:bob", R"({"at":1})", &error)) << error.toStdString();
  }
  // Opens a file that is already at the current layout, which must not upgrade it again or lose
  // the value.
  auto store = OpenOrFail(path, Mode::ExistingOnly);
  QString value, error;
  bool found = false;
  ASSERT_TRUE(store->GetValue("seen.js", "seen:bob", &value, &found, &error)) << error.toStdString();
  EXPECT_TRUE(found);
  EXPECT_EQ(value, R"({"at":1})");
}

// A file of the layout before voices: everything in it stays, voices can be
// claimed, and a change made after the upgrade is seen by another connection.
TEST(UsersStore, LayoutFourIsUpgradedForVoices) {
  QTemporaryDir dir;
  const QString path = dir.filePath("users.db");
  // Layout 4 already has author ranks (default 101), mail claims and script values. Its rows carry
  // author ranks 40 and 70, which must come back as stored rather than be worked out again.
  RunSql(path, kFirstLayout + R"(ALTER TABLE entries ADD COLUMN author_rank INTEGER NOT NULL DEFAULT 101;
                  CREATE TABLE bans (channel TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE,
                    reason TEXT NOT NULL DEFAULT '', banned_by TEXT NOT NULL DEFAULT '',
                    banned_at INTEGER NOT NULL DEFAULT 0, author_rank INTEGER NOT NULL DEFAULT 101,
                    PRIMARY KEY (channel, name));
                  CREATE TABLE mail (id INTEGER PRIMARY KEY, recipient TEXT NOT NULL COLLATE NOCASE,
                    sender TEXT NOT NULL DEFAULT '', text TEXT NOT NULL DEFAULT '',
                    sent_at INTEGER NOT NULL DEFAULT 0, claimed_until INTEGER NOT NULL DEFAULT 0);
                  CREATE TABLE script_values (script TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
                    PRIMARY KEY (script, key));
                  INSERT INTO entries VALUES ('Veteran', 90, 1, 0, '', 'someone', 12345, 40);
                  INSERT INTO bans VALUES ('Clan Test', 'Evader', 'why', 'Bob', 6, 70);
                  INSERT INTO mail VALUES (7, 'Veteran', 'Bob', 'welcome back', 5, 0);
                  INSERT INTO script_values VALUES ('seen.js', 'seen:bob', '1');
                  PRAGMA application_id = 1364609872; PRAGMA user_version = 4;)");
  auto store = OpenOrFail(path, Mode::ExistingOnly);
  // A second connection, opened after the first has upgraded the file.
  auto other = OpenOrFail(path, Mode::ExistingOnly);
  ASSERT_TRUE(store && other);
  UsersSnapshot snapshot;
  QString error;
  ASSERT_TRUE(store->Load(&snapshot, &error)) << error.toStdString();
  EXPECT_EQ(snapshot.Entries, std::vector<Entry>{(Entry{"Veteran", 90, true, false, {}, "someone", 12345, 40})});
  EXPECT_EQ(snapshot.Mails, std::vector<keeper::Mail>{(keeper::Mail{7, "Veteran", "Bob", "welcome back", 5})});
  EXPECT_EQ(snapshot.Bans, std::vector<keeper::Ban>{(keeper::Ban{"Clan Test", "Evader", "why", "Bob", 6, 70})});
  QString value;
  bool found = false;
  ASSERT_TRUE(store->GetValue("seen.js", "seen:bob", &value, &found, &error));
  EXPECT_TRUE(found);
  QByteArray holder;
  // The channel key is a server and a channel joined by a newline. Arguments: bot, no operator
  // status, claim until 5000, now 0. holder receives who holds the voice afterwards.
  ASSERT_TRUE(store->ClaimVoice("s\nroom", "Bot", false, 5000, 0, &holder, &error)) << error.toStdString();
  EXPECT_EQ(holder, "Bot");
  // Claiming a voice is not reported as a change to this connection.
  EXPECT_FALSE(store->ChangedElsewhere());
  ASSERT_TRUE(other->PutEntry({"Newcomer", 1, false, false, {}, {}, 0}, &error)) << error.toStdString();
  // A user change by the other connection is seen here without reloading.
  EXPECT_TRUE(store->ChangedElsewhere());
}

// Scripts' values: by script and key, replaced, removed, any text, surviving a reopen.
TEST_P(AnyUsersStore, ScriptValuesAreKeptPerScriptAndKey) {
  // A raw string, so the backslash sequences stay as literal characters. The value holds quotes,
  // backslashes and a multi-byte UTF-8 character.
  const QString text = QString::fromUtf8(R"("caf\u00e9 ☃ \n")");
  {
    // The block closes the store, so every check below reads what was committed and reopened.
    auto store = Open();
    // Values must not be null on either backend.
    keeper::ScriptValues* values = store->Values();
    ASSERT_TRUE(values);
    QString error;
    ASSERT_TRUE(values->PutValue("a.js", "k", "1", &error)) << error.toStdString();
    // The same script and key a second time replaces the value 1 with 2.
    ASSERT_TRUE(values->PutValue("a.js", "k", "2", &error));
    ASSERT_TRUE(values->PutValue("b.js", "k", text, &error));
    ASSERT_TRUE(values->PutValue("a.js", "gone", "3", &error));
    ASSERT_TRUE(values->RemoveValue("a.js", "gone", &error));
    // Removing a key that was never there still succeeds.
    ASSERT_TRUE(values->RemoveValue("a.js", "never there", &error));
  }
  auto opened = Open(Mode::ExistingOnly);
  ASSERT_TRUE(opened);
  keeper::ScriptValues* store = opened->Values();
  qint64 keys = 0, bytes = 0;
  QString error;
  ASSERT_TRUE(store->ValueUsage("b.js", &keys, &bytes, &error)) << error.toStdString();
  EXPECT_EQ(keys, 1);
  // The key "k" is 1 byte, plus the UTF-8 length of text; the bytes of a.js's values do not count
  // toward b.js.
  EXPECT_EQ(bytes, 1 + text.toUtf8().size()) << "UTF-8 bytes of the key and the value";
  // A missing script or key reports not found with an empty string. gone was put and then removed,
  // so it is missing too.
  const std::tuple<QString, QString, bool, QString> expected[] = {
      {"a.js", "k", true, "2"}, {"b.js", "k", true, text}, {"a.js", "gone", false, ""}, {"c.js", "k", false, ""}};
  for (const auto& [script, key, found, value] : expected) {
    QString got, error;
    // Starts at the opposite of the expected flag, so the check only passes if GetValue writes it.
    bool there = !found;
    ASSERT_TRUE(store->GetValue(script, key, &got, &there, &error)) << error.toStdString();
    EXPECT_EQ(there, found) << script.toStdString() << " " << key.toStdString();
    EXPECT_EQ(got, value);
  }
}

TEST_P(AnyUsersStore, EntriesKeepTheirBytesAndOneNameInAnyCaseIsOneEntry) {
  // Not valid UTF-8, so a store that passed names through text conversion would change it.
  const QByteArray odd = "caf\xe9\x01name";  // Windows-1252 and a control byte: kept as they are
  {
    auto store = Open();
    QString error;
    ASSERT_TRUE(store->PutEntry({"Bob", 10, false, false, {}, "a", 1}, &error));
    // The same name in other case replaces the first entry, and the spelling of this later write
    // is the one kept.
    ASSERT_TRUE(store->PutEntry({"BOB", 20, false, true, "r", "b", 2}, &error));
    ASSERT_TRUE(store->PutEntry({odd, 5, false, false, {}, {}, 3}, &error));
    bool removed = true;
    // removed starts true, so only a call that clears it passes. An absent name is not an error.
    ASSERT_TRUE(store->RemoveEntry("nobody", "tester", &removed, &error));
    EXPECT_FALSE(removed);
  }
  auto store = Open(Mode::ExistingOnly);
  ASSERT_TRUE(store);
  UsersSnapshot snapshot;
  QString error;
  ASSERT_TRUE(store->Load(&snapshot, &error));
  // Bob and BOB became one entry, plus the odd name.
  ASSERT_EQ(snapshot.Entries.size(), 2u);
  EXPECT_EQ(snapshot.Entries[0], (Entry{"BOB", 20, false, true, "r", "b", 2}));
  EXPECT_EQ(snapshot.Entries[1].Name, odd);
}

// Two bots on one file: a change by one reaches the other when its host asks,
// and waiting mail is delivered by exactly one of them.
TEST_P(AnyUsersStore, AnotherBotsChangesAreSeenAndMailIsDeliveredOnce) {
  auto storeA = Open();
  auto storeB = Open();
  ASSERT_TRUE(storeA && storeB);
  // A fixed clock, so an entry added through a keeper gets added_at 1.
  const auto clock = [] { return qint64(1); };
  Keeper a(*storeA, {}, clock), b(*storeB, {}, clock);
  QString error;
  ASSERT_TRUE(a.Load(&error) && b.Load(&error));
  for (Keeper* k : {&a, &b}) {
    // Each keeper is logged on as its own bot and marked an operator in the same channel, so both
    // may act on joins.
    k->LoggedOnAs(k == &a ? "BotA" : "BotB");
    k->JoinedChannel("Clan Test");
    k->UserInChannel(k == &a ? "BotA" : "BotB", Keeper::kOperatorFlag);
  }
  // Before any write there is nothing new for B.
  EXPECT_FALSE(storeB->ChangedElsewhere());
  // Command is set when the line was taken as a command.
  ASSERT_TRUE(a.OwnerLine(".shitadd Evil* spite").Command);
  ASSERT_TRUE(a.OwnerLine(".mail Friend hello").Command);
  // A server's notice takes a moment to cross: wait for it.
  EXPECT_TRUE(waitUntil([&] { return storeB->ChangedElsewhere(); }, 30000));
  // A's writes go through storeA and so are not news to it.
  EXPECT_FALSE(storeA->ChangedElsewhere()) << "its own writes are not news";
  // Refresh reloads B's list and gives no actions of its own; afterwards the change is no longer
  // pending.
  EXPECT_TRUE(b.Refresh().Empty());
  EXPECT_FALSE(storeB->ChangedElsewhere());
  // Looked up in lower case, yet it finds Evil*: lookups ignore case.
  const Entry* added = b.Users().Find("evil*");
  ASSERT_TRUE(added);
  // The reason comes from the command's rest, added_by is owner, and added_at is the fixed clock's
  // 1.
  EXPECT_EQ(*added, (Entry{"Evil*", 0, false, true, "spite", "owner", 1}));

  // EvilTwin matches the pattern Evil*, so B bans it with the stored reason, using only what it
  // learned through Refresh.
  const keeper::Output removed = b.UserJoins("EvilTwin", 0);
  ASSERT_EQ(removed.Actions.size(), 1u);
  EXPECT_EQ(removed.Actions[0].Line, "/ban EvilTwin spite");

  // B is asked first, so the mail goes out through B. The sum of one shows that A, asked next,
  // sent nothing.
  const keeper::Output fromB = b.UserJoins("Friend", 0);
  const keeper::Output fromA = a.UserJoins("Friend", 0);
  ASSERT_EQ(fromB.Actions.size() + fromA.Actions.size(), 1u);
  EXPECT_EQ(fromB.Actions[0].Line, "/w Friend Mail from owner: hello");
}

}  // namespace
