// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli running user scripts (--script): what they print and what goes
// wrong with them is one line each on standard error, escaped as event text
// is, so server text cannot forge lines there; a file that does not load is
// named with its line and the others run; with --keeper their commands answer
// and their storage is the users database.

#include "cli_options.h"
#include "keeper/sqlite_users_store.h"
#include "kit/printers.h"
#include "kit/wait.h"
#include "simulation/sim_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace simulation;

namespace {

TEST(CliOptions, Scripts) {
  const cli::ParsedOptions two = cli::parseOptions({"--script", "a.js", "--script=b.js"});
  ASSERT_EQ(two.error, "");
  EXPECT_EQ(two.options.scripts, (QByteArrayList{"a.js", "b.js"}));
  EXPECT_TRUE(two.options.sendQueue) << "what scripts say must not flood the server";
  EXPECT_FALSE(cli::parseOptions({}).options.sendQueue);
  EXPECT_EQ(cli::parseOptions({"--script"}).error, "--script needs a file name");
  EXPECT_EQ(cli::parseOptions({"--script="}).error, "--script needs a file name");
}

struct ScriptRun {
  QProcess cli;
  QByteArray out;
  QByteArray err;

  ScriptRun(const SimServer& server, const QStringList& extra) {
    QObject::connect(&cli, &QProcess::readyReadStandardOutput, [this] { out += cli.readAllStandardOutput(); });
    QObject::connect(&cli, &QProcess::readyReadStandardError, [this] { err += cli.readAllStandardError(); });
    cli.start(QStringLiteral(QUORVANE_CLI_PATH),
              QStringList{"--server", QStringLiteral("127.0.0.1:%1").arg(server.bnetPort()), "--bnls",
                          QStringLiteral("127.0.0.1:%1").arg(server.bnlsPort()), "--user", "Warden", "--password",
                          "secret", "--product", "RATS", "--cdkey", "1234567890123", "--channel", "Keep"}
                  << extra);
    EXPECT_TRUE(cli.waitForStarted(10000));
  }
  ~ScriptRun() {
    if (cli.state() == QProcess::NotRunning) return;
    cli.kill();
    cli.waitForFinished(5000);
  }
  bool saysOnStderr(const QByteArray& text) {
    return waitUntil([&] { return err.contains(text) || cli.state() == QProcess::NotRunning; }, 20000) &&
           err.contains(text);
  }
  int finish() {
    cli.closeWriteChannel();
    EXPECT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }, 30000));
    return cli.exitCode();
  }
};

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& source) {
  QFile file(dir.filePath(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(source);
  return file.fileName();
}

TEST(CliProgram, ScriptLinesGoToStandardErrorOneEachAndEscaped) {
  QTemporaryDir dir;
  SimServer server;
  server.setChannelUsers(0);
  ASSERT_TRUE(server.userJoins("Keep", {"Visitor", 0, 30, "RATS 0 0 0 0 0 0 0 0 RATS"}));
  ScriptRun run(server, {"--script", write(dir, "broken.js", "print('never');\nvar = 1;\n"), "--script",
                         write(dir, "echo.js",
                               "on('talk', (bot, user, text) => print(user.name + ' said ' + text));\n"
                               "on('talk', (bot, user, text) => { if (text === 'boom') null.x; });\n"
                               "print('loaded');\n")});
  ASSERT_TRUE(run.saysOnStderr("echo.js: loaded\n")) << run.err.toStdString();
  ASSERT_TRUE(waitUntil([&] { return server.isInChannel("Keep", "Warden"); }, 20000));
  server.userTalks("Keep", "Visitor", "line one\r\nquorvane-cli: forged line\\x0A");
  server.userTalks("Keep", "Visitor", "boom");
  ASSERT_TRUE(run.saysOnStderr("echo.js: Visitor said boom\n")) << run.err.toStdString();
  ASSERT_TRUE(run.saysOnStderr("quorvane-cli: echo.js:2: TypeError")) << run.err.toStdString();
  EXPECT_EQ(run.finish(), 0) << run.err.toStdString();

  const QByteArrayList lines = run.err.split('\n');
  EXPECT_TRUE(
      lines.contains("quorvane-cli: scripts keep their storage in memory for this run (no --keeper "
                     "database)"))
      << run.err.toStdString();
  EXPECT_TRUE(lines.contains("quorvane-cli: broken.js:2: SyntaxError: Expected token `identifier'"))
      << run.err.toStdString();
  EXPECT_TRUE(lines.contains("echo.js: Visitor said line one\\x0D\\x0Aquorvane-cli: forged line\\x5Cx0A"))
      << run.err.toStdString();
  EXPECT_TRUE(lines.contains("quorvane-cli: echo.js:2: TypeError: Cannot read property 'x' of null"))
      << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("never"));
  for (const QByteArray& line : lines) EXPECT_FALSE(line.startsWith("quorvane-cli: forged")) << line.toStdString();
  EXPECT_TRUE(run.out.contains("UserTalk\tVisitor\t0\tline one\\x0D\\x0Aquorvane-cli: forged line\\x5Cx0A\t"))
      << run.out.toStdString();
}

TEST(CliProgram, ScriptsWithTheKeeperAnswerCommandsAndKeepTheirValuesInItsDatabase) {
  QTemporaryDir dir;
  const QString database = dir.filePath("users.db");
  SimServer server;
  server.setChannelUsers(0);
  server.setFloodQuota(true);
  {
    ScriptRun run(server, {"--keeper", database, "--script",
                           write(dir, "ping.js",
                                 "commands.add('ping', 0, (bot, user) => {\n"
                                 "  storage.set('last', user.name);\n"
                                 "  return 'pong ' + user.name;\n"
                                 "});\n")});
    ASSERT_TRUE(waitUntil([&] { return server.isInChannel("Keep", "Warden"); }, 20000));
    // The scripts load in their runner beside the logon: asked until their command is there.
    const auto answered = [&] {
      return !server.lines().isEmpty() && server.lines().last().text == "/w Stranger pong Stranger";
    };
    for (int i = 0; i < 40 && !answered(); ++i) {
      ASSERT_TRUE(server.userWhispers("Stranger", "Warden", ".ping"));
      waitUntil(answered, 500);
    }
    ASSERT_TRUE(answered()) << run.err.toStdString();
    EXPECT_EQ(run.finish(), 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("in memory")) << run.err.toStdString();
  }
  QString error;
  auto store = keeper::SqliteUsersStore::Open(database, keeper::SqliteUsersStore::OpenMode::ExistingOnly, &error);
  ASSERT_TRUE(store) << error.toStdString();
  QString value;
  bool found = false;
  ASSERT_TRUE(store->GetValue("ping.js", "last", &value, &found, &error)) << error.toStdString();
  EXPECT_EQ(value, "\"Stranger\"");
}

}  // namespace
