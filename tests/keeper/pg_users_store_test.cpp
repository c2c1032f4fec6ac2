// SPDX-License-Identifier: GPL-3.0-or-later
// The users database on a PostgreSQL server (a real one, started for the
// tests): refused with one line when it cannot be ours, changes told to other
// processes as they happen, a server that goes away and comes back, one voice
// per channel.

#include "keeper/keeper.h"
#include "keeper/pg_users_store.h"
#include "keeper/shared_store_view.h"
#include "keeper/threaded_store_access.h"
#include "keeper/users_store_address.h"

#include "kit/postgres_server.h"
#include "kit/printers.h"
#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

using keeper::Entry;
using keeper::PgUsersStore;
using keeper::UsersSnapshot;
using Mode = keeper::SqliteUsersStore::OpenMode;

namespace {

PostgresServer* Server() {
  QString why;
  PostgresServer* server = PostgresServer::Shared(&why);
  if (!server) std::printf("skipped: %s\n", qPrintable(why));
  return server;
}

std::unique_ptr<PgUsersStore> OpenOrFail(const QString& address, Mode mode = Mode::CreateIfMissing) {
  QString error;
  auto store = PgUsersStore::Open(address, mode, &error);
  EXPECT_TRUE(store) << error.toStdString();
  return store;
}

QSet<QByteArray> Names(keeper::UsersStore& store) {
  UsersSnapshot snapshot;
  QString error;
  EXPECT_TRUE(store.Load(&snapshot, &error)) << error.toStdString();
  QSet<QByteArray> names;
  for (const Entry& e : snapshot.Entries) names.insert(e.Name);
  return names;
}

QString Tables(PostgresServer& server, const QString& db) {
  QString out;
  server.Sql(db, "SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables WHERE schemaname = 'public'",
             &out);
  return out;
}

struct Refusal {
  const char* name;
  // Prepares the database; gives the address to open it by.
  std::function<QString(PostgresServer&, const QString& db)> make;
  Mode mode;
  const char* reason;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class PgRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(PgRefusal, IsOneLineWithoutThePasswordAndLeavesTheDatabaseAsItWas) {
  PostgresServer* server = Server();
  if (!server) GTEST_SKIP();
  const QString db = server->NewDatabase();
  const QString address = GetParam().make(*server, db);
  const QString before = Tables(*server, db);
  QString error;
  EXPECT_FALSE(keeper::OpenUsersStore(address, GetParam().mode, &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Users database "))) << error.toStdString();
  EXPECT_TRUE(error.contains(GetParam().reason)) << error.toStdString();
  EXPECT_FALSE(error.contains('\n'));
  EXPECT_FALSE(error.contains(PostgresServer::kPassword)) << error.toStdString();
  EXPECT_FALSE(error.contains("Wr0ng-Pw")) << error.toStdString();
  EXPECT_EQ(Tables(*server, db), before);
}

INSTANTIATE_TEST_SUITE_P(
    PgUsersStore, PgRefusal,
    ::testing::Values(
        Refusal{"WrongPassword",
                [](PostgresServer& s, const QString& db) { return s.Address(db, QStringLiteral("Wr0ng-Pw")); },
                Mode::CreateIfMissing, "password authentication failed"},
        Refusal{"UnreadableAddress",
                [](PostgresServer& s, const QString&) {
                  return QStringLiteral("postgresql://keeper:Wr0ng-Pw@[127.0.0.1:%1/users").arg(s.Port());
                },
                Mode::CreateIfMissing, "not a valid address"},
        Refusal{"NoSuchDatabase", [](PostgresServer& s, const QString&) { return s.Address("nosuch"); },
                Mode::CreateIfMissing, "does not exist"},
        Refusal{"NoServerThere",
                [](PostgresServer& s, const QString& db) {
                  QString address = s.Address(db);
                  return address.replace(QString::number(s.Port()), QStringLiteral("1"));
                },
                Mode::CreateIfMissing, "the server cannot be reached: "},
        Refusal{"AnotherProgramsDatabase",
                [](PostgresServer& s, const QString& db) {
                  EXPECT_TRUE(s.Sql(db,
                                    "SET ROLE keeper; CREATE TABLE notes (text TEXT); INSERT INTO notes "
                                    "VALUES ('x')"));
                  return s.Address(db);
                },
                Mode::CreateIfMissing, "not a users database"},
        Refusal{"NewerLayout",
                [](PostgresServer& s, const QString& db) {
                  EXPECT_TRUE(s.Sql(db,
                                    "SET ROLE keeper; CREATE TABLE quorvane_schema (version INTEGER NOT NULL); "
                                    "INSERT INTO quorvane_schema VALUES (9)"));
                  return s.Address(db);
                },
                Mode::CreateIfMissing, "made by a newer version of this program (layout 9; this one reads up to 6)"},
        Refusal{"EmptyWhenOneMustBeThere", [](PostgresServer& s, const QString& db) { return s.Address(db); },
                Mode::ExistingOnly, "holds no users database yet"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another process's change reaches this one's watcher as it commits: the time
// from the writer's confirmation to this process having read the entry.
TEST(PgUsersStore, AnotherProcessesChangeReachesTheWatcherAtOnce) {
  PostgresServer* server = Server();
  if (!server) GTEST_SKIP();
  const QString address = server->Address(server->NewDatabase());
  auto store = OpenOrFail(address);
  ASSERT_TRUE(store);
  QHash<QByteArray, qint64> seenAt;  // microseconds, wall clock
  const auto now = [] {
    return qint64(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
  };
  ASSERT_TRUE(store->WatchChanges([&] {
    const qint64 at = now();
    for (const QByteArray& name : Names(*store)) {
      if (!seenAt.contains(name)) seenAt.insert(name, at);
    }
  }));
  constexpr int kCount = 20;
  QProcess writer;
  writer.start(KEEPER_STORE_WRITER, {"add", address, "far", QString::number(kCount), "50"});
  ASSERT_TRUE(writer.waitForStarted());
  ASSERT_TRUE(waitUntil([&] { return seenAt.size() == kCount; }, 120000)) << seenAt.size();
  ASSERT_TRUE(writer.waitForFinished(60000));
  ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().constData();
  std::vector<qint64> delays;
  for (const QByteArray& line : writer.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> words = line.split(' ');
    if (words.size() != 4 || words[0] != "confirmed") continue;
    ASSERT_TRUE(seenAt.contains(words[1]));
    delays.push_back(seenAt.value(words[1]) - words[3].toLongLong());
  }
  ASSERT_EQ(delays.size(), size_t(kCount));
  std::sort(delays.begin(), delays.end());
  const qint64 median = delays[delays.size() / 2];
  std::printf("change seen by the other process: median %.2f ms, slowest %.2f ms\n", median / 1000.0,
              delays.back() / 1000.0);
  EXPECT_LT(median, 100 * 1000) << "the bound: within 100 ms";
  EXPECT_LT(delays.back(), 2000 * 1000);
}

// The server stops under a running store and starts again: while it is down
// every call fails with one line and nothing is confirmed; once it is back the
// store connects by itself, says so, and nothing confirmed is missing. A
// keeper on it tells the failure once and its end once.
TEST(PgUsersStore, ServerThatGoesAwayAndComesBack) {
  if (!Server()) GTEST_SKIP();
  PostgresServer server;  // its own: this one is stopped
  QString error;
  ASSERT_TRUE(server.Start(&error)) << error.toStdString();
  const QString db = server.NewDatabase();
  auto store = OpenOrFail(server.Address(db));
  ASSERT_TRUE(store);
  int told = 0;
  ASSERT_TRUE(store->WatchChanges([&] { ++told; }));
  QSet<QByteArray> confirmed;
  for (int i = 0; i < 5; ++i) {
    const QByteArray name = "before" + QByteArray::number(i);
    ASSERT_TRUE(store->PutEntry({name, 1, false, false, {}, "t", i}, &error)) << error.toStdString();
    confirmed.insert(name);
  }
  UsersSnapshot snapshot;
  ASSERT_TRUE(store->Load(&snapshot, &error));
  EXPECT_FALSE(store->ChangedElsewhere());
  auto keeperStore = OpenOrFail(server.Address(db));
  ASSERT_TRUE(keeperStore);
  keeper::Keeper k(*keeperStore, {}, [] { return qint64(1); });
  ASSERT_TRUE(k.Load(&error)) << error.toStdString();
  std::vector<keeper::Notice> notices;
  const auto refresh = [&] {
    for (keeper::Notice& n : k.Refresh().Notices) notices.push_back(std::move(n));
  };

  server.Stop();
  const QString line =
      "Users database 127.0.0.1:" + QString::number(server.Port()) + "/" + db + ": the server cannot be reached: ";
  // Every kind of call fails alike, the first one included.
  const std::function<bool(QString*)> calls[] = {
      [&](QString* e) {
        return store->PutEntry({"during", 1, false, false, {}, "t", 9}, e);
      },
      [&](QString* e) { return store->Load(&snapshot, e); },
      [&](QString* e) {
        bool removed = true;
        const bool ok = store->RemoveEntry("before0", "tester", &removed, e);
        EXPECT_FALSE(removed);
        return ok;
      },
      [&](QString* e) {
        keeper::Mail mail{0, "x", "y", "z", 1};
        return store->AddMail(&mail, e);
      },
      [&](QString* e) {
        QByteArray holder = "someone";
        const bool ok = store->ClaimVoice("chan", "bot", true, 10, 1, &holder, e);
        EXPECT_TRUE(holder.isEmpty());
        return ok;
      },
      [&](QString* e) { return store->PutValue("a.js", "k", "1", e); },
  };
  for (const auto& call : calls) {
    QString why;
    EXPECT_FALSE(call(&why));
    EXPECT_TRUE(why.startsWith(line)) << why.toStdString();
    EXPECT_FALSE(why.contains('\n'));
    EXPECT_FALSE(why.contains(PostgresServer::kPassword));
  }
  EXPECT_TRUE(store->ChangedElsewhere()) << "the list must be read again once the server is back";
  ASSERT_TRUE(waitUntil([&] { return keeperStore->ChangedElsewhere(); }, 30000));
  for (int i = 0; i < 3; ++i) refresh();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, keeper::Notice::Kind::Problem);
  EXPECT_TRUE(notices[0].What.startsWith(line.toUtf8())) << notices[0].What.constData();

  const int toldBefore = told;
  ASSERT_TRUE(server.Restart(&error)) << error.toStdString();
  ASSERT_TRUE(waitUntil([&] { return told > toldBefore; }, 120000)) << "no word that it is back";
  EXPECT_TRUE(store->ChangedElsewhere());
  EXPECT_EQ(Names(*store), confirmed) << "everything confirmed, and nothing else";
  EXPECT_FALSE(store->ChangedElsewhere());
  EXPECT_TRUE(store->PutEntry({"after", 1, false, false, {}, "t", 10}, &error)) << error.toStdString();

  ASSERT_TRUE(waitUntil(
      [&] {
        refresh();
        return notices.size() > 1;
      },
      120000));
  for (int i = 0; i < 3; ++i) refresh();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[1].kind, keeper::Notice::Kind::Done);
  EXPECT_TRUE(notices[1].What.contains("back")) << notices[1].What.constData();
  EXPECT_TRUE(k.Users().Find("after")) << "read again once back";
}

// One voice per channel, claimed by one statement: the holder's claim runs
// out, an operator takes it from a bot that is not one, a release lets go
// only of one's own. No claim is news to the entries' readers.
// Two keepers share one connection, and the first reads a change before its
// notice arrives: the change is still news to the second, which read before it.
TEST(PgUsersStore, ANoticeOneKeepersReadSawIsStillNewsToAnother) {
  PostgresServer* server = Server();
  if (!server) GTEST_SKIP();
  const QString db = server->NewDatabase();
  auto store = OpenOrFail(server->Address(db));
  ASSERT_TRUE(store);
  keeper::SharedStoreView first(*store, store.get()), second(*store, store.get());
  EXPECT_TRUE(Names(first).isEmpty());
  EXPECT_TRUE(Names(second).isEmpty());
  // Written with the triggers off: its notice comes only when sent by hand.
  ASSERT_TRUE(server->Sql(db,
                          "SET session_replication_role = replica; INSERT INTO entries (name, name_key, rank) "
                          "VALUES (convert_to('Late', 'UTF8'), convert_to('late', 'UTF8'), 30)"));
  EXPECT_EQ(Names(first), QSet<QByteArray>({"Late"}));
  // Of a transaction older than any running: the first keeper's read saw it.
  ASSERT_TRUE(server->Sql(db, "SELECT pg_notify('quorvane_users', '1')"));
  EXPECT_TRUE(waitUntil([&] { return second.ChangedElsewhere(); }, 10000));
  EXPECT_EQ(Names(second), QSet<QByteArray>({"Late"}));
}

TEST(PgUsersStore, OneVoicePerChannel) {
  PostgresServer* server = Server();
  if (!server) GTEST_SKIP();
  const QString address = server->Address(server->NewDatabase());
  auto store = OpenOrFail(address);
  auto other = OpenOrFail(address);
  ASSERT_TRUE(store && other);
  const qint64 generation = other->Generation();
  struct Step {
    const char* what;
    QByteArray channel;
    QByteArray bot;
    bool op;
    qint64 until;
    qint64 now;
    QByteArray holder;  // after the call; empty: a release
  };
  const Step steps[] = {
      {"nobody holds it", "c", "A", false, 100, 0, "A"},
      {"held, not run out", "c", "B", false, 150, 50, "A"},
      {"an operator takes it from a non-operator", "c", "B", true, 160, 60, "B"},
      {"not from another operator", "c", "A", true, 170, 70, "B"},
      {"renewed by its holder", "c", "B", false, 180, 80, "B"},
      {"another channel is another voice", "d", "A", false, 100, 80, "A"},
      {"ran out", "c", "A", false, 300, 180, "A"},
      {"release by a bot that does not hold it", "c", "B", false, 0, 0, {}},
      {"still held", "c", "B", false, 350, 200, "A"},
      {"release by its holder", "c", "A", false, 0, 0, {}},
      {"free again", "c", "B", false, 350, 200, "B"},
  };
  for (const Step& step : steps) {
    QString error;
    if (step.holder.isEmpty()) {
      EXPECT_TRUE(store->ReleaseVoice(step.channel, step.bot, &error)) << step.what << error.toStdString();
      continue;
    }
    QByteArray holder;
    EXPECT_TRUE(store->ClaimVoice(step.channel, step.bot, step.op, step.until, step.now, &holder, &error))
        << step.what << error.toStdString();
    EXPECT_EQ(holder, step.holder) << step.what;
  }
  // A real change after the claims: once its notice is in, any the claims sent would be too.
  QString error;
  ASSERT_TRUE(store->PutEntry({"x", 1, false, false, {}, "t", 1}, &error));
  ASSERT_TRUE(waitUntil([&] { return other->Generation() > generation; }, 30000));
  EXPECT_EQ(other->Generation(), generation + 1);
}

// The keepers' database thread opens a server by its address as it opens a
// file: the shares' jobs reach it, one keeper's change is news to the other,
// and a refusal is the very line opening gives.
TEST(PgUsersStore, TheKeepersThreadOpensItByAddress) {
  PostgresServer* server = Server();
  if (!server) GTEST_SKIP();
  const QString db = server->NewDatabase();
  std::optional<QString> opened;
  keeper::ThreadedStoreAccess access(server->Address(db), Mode::CreateIfMissing,
                                     [&](const QString& error) { opened = error; });
  auto first = access.Share();
  auto second = access.Share();
  bool put = false, news = false, done = false;
  QString error;
  second->Run(
      [&](keeper::UsersStore& store) {
        keeper::UsersSnapshot snapshot;
        EXPECT_TRUE(store.Load(&snapshot, &error)) << error.toStdString();
        EXPECT_FALSE(store.ChangedElsewhere());
      },
      {});
  first->Run(
      [&](keeper::UsersStore& store) {
        put = store.PutEntry({"Rowan", 50, false, false, {}, "t", 1}, &error);
      },
      {});
  second->Run([&](keeper::UsersStore& store) { news = store.ChangedElsewhere(); }, [&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done; }, 60000));
  ASSERT_TRUE(opened.has_value());
  EXPECT_TRUE(opened->isEmpty()) << opened->toStdString();
  EXPECT_TRUE(put) << error.toStdString();
  EXPECT_TRUE(news) << "another keeper's change through the same connection";

  std::optional<QString> refused;
  keeper::ThreadedStoreAccess wrong(server->Address(db, QStringLiteral("Wr0ng-Pw")), Mode::CreateIfMissing,
                                    [&](const QString& why) { refused = why; });
  bool loaded = true, answered = false;
  QString loadError;
  wrong.Run(
      [&](keeper::UsersStore& store) {
        keeper::UsersSnapshot snapshot;
        loaded = store.Load(&snapshot, &loadError);
      },
      [&] { answered = true; });
  ASSERT_TRUE(waitUntil([&] { return refused.has_value() && answered; }, 60000));
  EXPECT_TRUE(refused->contains("password authentication failed")) << refused->toStdString();
  EXPECT_FALSE(refused->contains("Wr0ng-Pw"));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(loadError, *refused);
}

struct Shown {
  const char* address;
  const char* shown;
};

TEST(UsersStoreAddress, PasswordsAreNeverShown) {
  const Shown cases[] = {
      {"/home/me/users.db", "/home/me/users.db"},
      {"postgres.db", "postgres.db"},
      {"postgresql://keeper:s3cret@db.example.org/users", "postgresql://keeper@db.example.org/users"},
      {"postgres://keeper:s3cret@db.example.org:5433/users?sslmode=verify-full",
       "postgres://keeper@db.example.org:5433/users?sslmode=verify-full"},
      {"postgresql://keeper@host/users?password=s3cret&sslmode=require",
       "postgresql://keeper@host/users?sslmode=require"},
      {"postgresql://host/users?sslmode=require&password=s3cret", "postgresql://host/users?sslmode=require"},
      {"postgresql://keeper:s3cret@", "postgresql://keeper@"},
      {"postgresql://host:5432/db", "postgresql://host:5432/db"},
      {"postgresql://", "postgresql://"},
  };
  for (const Shown& c : cases) {
    EXPECT_EQ(keeper::ShownAddress(QString::fromUtf8(c.address)), QString::fromUtf8(c.shown)) << c.address;
  }
  EXPECT_TRUE(keeper::IsPostgresAddress("postgres://x/y"));
  EXPECT_TRUE(keeper::IsPostgresAddress("postgresql://"));
  EXPECT_FALSE(keeper::IsPostgresAddress("postgresql.db"));
  EXPECT_FALSE(keeper::IsPostgresAddress("/tmp/postgresql://x"));
}

}  // namespace
