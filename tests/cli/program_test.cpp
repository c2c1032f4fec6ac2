// SPDX-License-Identifier: GPL-3.0-or-later
// The quorvane-cli program itself, run as a separate process.

#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

struct CliRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

CliRun runCli(const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start(QStringLiteral(QUORVANE_CLI_PATH), args);
  EXPECT_TRUE(p.waitForStarted(10000));
  p.write(input);
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(Program, HelpExplainsEveryOption) {
  const CliRun r = runCli({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* option : {"--server",        "--bnls",
                             "--user",          "--password",
                             "--new-password",  "--product",
                             "--cdkey",         "--lodkey",
                             "--channel",       "--realm",
                             "--character",     "--use-realm",
                             "--bnls-bot-id",   "--bnls-bot-password",
                             "--local-hashing", "--config",
                             "--bot",           "--debug",
                             "--stay",          "--simulate",
                             "--logon-timeout", "--version",
                             "--send-timeout",  "LogonFailed",
                             "/profile",        "--keeper",
                             "--trigger",       "--greet",
                             "KeeperAction",    "Exit status"}) {
    EXPECT_TRUE(r.out.contains(option)) << option;
  }
}

TEST(Program, VersionNamesTheProgram) {
  const CliRun r = runCli({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.out.startsWith("quorvane-cli ")) << r.out.toStdString();
}

TEST(Program, CommandLineMistakesExitWithStatusTwo) {
  QTemporaryDir dir;
  const std::pair<QStringList, QByteArray> cases[] = {
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"--user"}, "--user needs a value"},
      {{"--user", "bob"}, "missing settings: the chat server (--server), the product code (--product)"},
      {{"--config", dir.filePath("none.ini")}, "cannot read the settings file"},
  };
  for (const auto& [args, error] : cases) {
    const CliRun r = runCli(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(error)) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
  }
}

TEST(Program, SimulatePrintsTheEventsRaised) {
  const std::pair<QStringList, QByteArray> cases[] = {
      {{"--simulate", "TALK", "hello\tthere", "bob"},
       "SimulatedEvent\t0\ttalk\nUserTalk\tbob\t0\thello\\x09there\t0\tTrue\n"},
      {{"--simulate", "join", "RATS 0 0 12 1 0 0 0 0 0", "bob"},
       "SimulatedEvent\t0\tjoin\nUserJoins\tbob\t0\tStarcraft (spawn)  (12 wins).\t0\tSTAR\tTrue\n"},
      {{"--simulate", "user", "PX2D"},
       "SimulatedEvent\t0\tuser\nUserInChannel\t\t0\tDiablo II: Lord of Destruction (Open "
       "Character).\t0\tD2XP\tTrue\n"},
      {{"--simulate", "info", "Welcome!"}, "SimulatedEvent\t0\tinfo\nServerInfo\tWelcome!\tTrue\n"},
      {{"--simulate", "dance", "x\\y"}, "SimulatedEvent\t0\tdance\nSomethingUnknown\tx\\x5Cy\tTrue\n"},
  };
  for (const auto& [args, out] : cases) {
    const CliRun r = runCli(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, out) << args.join(' ').toStdString();
  }
}

TEST(Program, RefusedConnectionExitsWithStatusOne) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const QString address = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
  closed.close();  // nothing listens there now
  const CliRun r = runCli({"--server", address, "--bnls", address, "--user", "bob", "--product", "RATS"}, "hello\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.startsWith("BNLSConnecting\nBNLSError\t10061\t")) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains("the logon failed: BNLSError")) << r.err.toStdString();
  EXPECT_TRUE(
      r.out.endsWith("\nLogonFailed\tBNLSClosed\tThe connection to the BNLS server failed during the logon: "
                     "Connection refused (error 10061).\n"))
      << r.out.toStdString();
}

}  // namespace
