// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli --copy-users: a file to a real PostgreSQL server and back, the
// counts printed, the password never; a copy into a database that holds
// users refused in one line.

#include "keeper/users_store_address.h"

#include "kit/postgres_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A status of -1 marks a run that timed out or did not exit normally.
struct Outcome {
  int status = -1;
  QByteArray out;
  QByteArray err;
};

Outcome CopyUsers(const QString& from, const QString& to) {
  QProcess cli;
  cli.start(QStringLiteral(QUORVANE_CLI_PATH), {QStringLiteral("--copy-users"), from, to});
  Outcome run;
  // On a two-minute timeout the outcome keeps status -1 and empty output.
  if (!cli.waitForFinished(120000)) return run;
  run.status = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
  run.out = cli.readAllStandardOutput();
  run.err = cli.readAllStandardError();
  return run;
}

TEST(CopyUsers, FileToServerAndBackPrintsTheCountsAndNoPassword) {
  QString why;
  // Without a reachable PostgreSQL server `why` says so and the test is skipped.
  PostgresServer* server = PostgresServer::Shared(&why);
  if (!server) GTEST_SKIP() << why.toStdString();
  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("first.db"));
  const QString back = dir.filePath(QStringLiteral("back.db"));
  // A new database per run, so the first copy into it finds no users.
  const QString address = server->Address(server->NewDatabase());
  {
    QString error;
    auto store = keeper::OpenUsersStore(first, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    ASSERT_TRUE(store) << error.toStdString();
    keeper::Mail mail{0, "Friend", "Rowan", "hello", 1};
    ASSERT_TRUE(store->PutEntry({"Rowan", 90, true, false, {}, "owner", 1}, &error));
    ASSERT_TRUE(store->PutEntry({"pest*", 0, false, true, "ads", "Rowan", 2, 90}, &error));
    ASSERT_TRUE(store->PutBan({"Clan Test", "spammer", "ads", "Rowan", 3, 90}, &error));
    ASSERT_TRUE(store->AddMail(&mail, &error));
    keeper::Rule idle{0, keeper::Rule::Kind::Idle, {}, 30, 0, {}, "Rowan", 4};
    ASSERT_TRUE(store->PutRule(&idle, &error));
    ASSERT_TRUE(store->Values()->PutValue(QStringLiteral("seen.js"), QStringLiteral("k"), QStringLiteral("1"), &error));
  }
  // The history holds the two entries and the rule being added.
  const QByteArray counts = "copied 2 entries, 1 bans, 1 mails, 1 script values, 1 rules and 3 history rows from ";
  // The address in the form the program prints it, used to build the expected summary lines.
  const QByteArray shown = keeper::ShownAddress(address).toUtf8();
  const Outcome there = CopyUsers(first, address);
  EXPECT_EQ(there.status, 0) << there.err.constData();
  EXPECT_EQ(there.out, counts + QFile::encodeName(first) + " to " + shown + "\n");
  // Copying back into a fresh file must report the same counts, showing that every row survived
  // the round trip.
  const Outcome home = CopyUsers(address, back);
  EXPECT_EQ(home.status, 0) << home.err.constData();
  EXPECT_EQ(home.out, counts + shown + " to " + QFile::encodeName(back) + "\n");

  // The database now holds users, so a second copy must be refused with status 2, nothing on
  // standard output and one line of error.
  const Outcome again = CopyUsers(first, address);
  EXPECT_EQ(again.status, 2);
  EXPECT_TRUE(again.out.isEmpty());
  EXPECT_EQ(again.err.count('\n'), 1) << again.err.constData();
  EXPECT_TRUE(again.err.contains("copy into an empty one")) << again.err.constData();
  // The server password must appear in no output of any run.
  for (const Outcome* run : {&there, &home, &again}) {
    EXPECT_FALSE((run->out + run->err).contains(PostgresServer::kPassword));
  }
}

}  // namespace
