// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli staying online: the send queue, reconnection and keep-alive
// options, and the program against a server that counts chat lines as the
// open-source one does and drops the bot a second after it joins.

#include "cli_options.h"
#include "kit/printers.h"
#include "kit/quota_server.h"
#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

using namespace kit;

namespace {

TEST(CliOptions, StayingOnline) {
  const cli::ParsedOptions none = cli::parseOptions({});
  EXPECT_FALSE(none.options.sendQueue);
  EXPECT_FALSE(none.options.reconnect);
  EXPECT_EQ(none.options.keepAlive, 0);
  EXPECT_EQ(none.options.sendTimeout, 30);
  EXPECT_EQ(cli::parseOptions({"--send-timeout=5"}).options.sendTimeout, 5);
  EXPECT_EQ(none.options.logonSpacing, 1500);
  EXPECT_EQ(cli::parseOptions({"--logon-spacing", "0"}).options.logonSpacing, 0);

  const cli::ParsedOptions all = cli::parseOptions({"--send-queue", "--reconnect", "--keep-alive", "480"});
  ASSERT_EQ(all.error, "");
  EXPECT_TRUE(all.options.sendQueue);
  EXPECT_TRUE(all.options.reconnect);
  EXPECT_TRUE(all.options.stay) << "--reconnect implies --stay";
  EXPECT_EQ(all.options.keepAlive, 480);
  EXPECT_EQ(cli::parseOptions({"--keep-alive=0"}).options.keepAlive, 0);

  const std::pair<QByteArrayList, QByteArray> mistakes[] = {
      {{"--keep-alive"}, "--keep-alive needs a number of seconds"},
      {{"--keep-alive", "soon"}, "--keep-alive needs a number of seconds of 0 or more, not \"soon\""},
      {{"--keep-alive=-5"}, "--keep-alive needs a number of seconds of 0 or more, not \"-5\""},
      {{"--send-queue=yes"}, "--send-queue takes no value"},
      {{"--reconnect=1"}, "--reconnect takes no value"},
      {{"--send-timeout", "0"}, "--send-timeout needs a number of seconds of 1 or more, not \"0\""},
      {{"--send-timeout"}, "--send-timeout needs a number of seconds"},
      {{"--logon-spacing"}, "--logon-spacing needs a number of milliseconds"},
      {{"--logon-spacing=-1"}, "--logon-spacing needs a number of milliseconds of 0 or more, not \"-1\""},
  };
  for (const auto& [args, error] : mistakes)
    EXPECT_EQ(cli::parseOptions(args).error, error) << args.join(' ').toStdString();
}

QStringList serverArguments(const QuotaServer& server) {
  return {"--server",   QStringLiteral("127.0.0.1:%1").arg(server.bnetPort()),
          "--bnls",     QStringLiteral("127.0.0.1:%1").arg(server.bnlsPort()),
          "--user",     "alpha",
          "--password", "secret",
          "--product",  "RATS",
          "--cdkey",    "1234567890123",
          "--channel",  "Home"};
}

// With the queue, input that ends does not end the program before its lines
// have left: none is lost, none is warned about.
TEST(CliProgram, InputEndingWaitsForTheQueuedLinesToLeave) {
  QuotaServer server;
  QProcess cli;
  cli.start(QStringLiteral(QUORVANE_CLI_PATH), serverArguments(server) << "--send-queue");
  ASSERT_TRUE(cli.waitForStarted(10000));
  cli.write("one\ntwo\nthree\n");
  cli.closeWriteChannel();
  ASSERT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  EXPECT_EQ(server.said(), (QByteArrayList{"one", "two", "three"}));
  EXPECT_EQ(server.warnings(), 0);
}

// Lines typed before the logon wait in the queue and leave without a warning;
// the server drops the bot a second after it joins, the program logs on again
// by itself, and the lines still waiting go out after the second join. The
// wait before the new try is the real one, 8 to 12 seconds; a logon spacing of
// 14 seconds then holds the try back a little more, and standard error says so.
TEST(CliProgram, SendQueueReconnectAndKeepAliveAgainstLoopbackServers) {
  QuotaServer server;
  server.setDropAfterJoin(1000);
  QProcess cli;
  QByteArray out;
  QObject::connect(&cli, &QProcess::readyReadStandardOutput, [&] { out += cli.readAllStandardOutput(); });
  cli.start(QStringLiteral(QUORVANE_CLI_PATH), serverArguments(server) << "--send-queue"
                                                                       << "--reconnect"
                                                                       << "--stay"
                                                                       << "--keep-alive"
                                                                       << "1"
                                                                       << "--logon-spacing"
                                                                       << "14000");
  ASSERT_TRUE(cli.waitForStarted(10000));
  cli.write("first\nsecond\nthird\n");
  cli.closeWriteChannel();

  ASSERT_TRUE(waitUntil([&] { return server.joins() == 1; }, 20000)) << out.toStdString();
  server.setDropAfterJoin(0);  // only the first connection is dropped
  ASSERT_TRUE(waitUntil([&] { return server.said().size() == 3 || cli.state() == QProcess::NotRunning; }, 40000))
      << out.toStdString();
  EXPECT_EQ(server.said(), (QByteArrayList{"first", "second", "third"}));
  EXPECT_EQ(server.warnings(), 0);
  EXPECT_EQ(server.connections(), 2);
  EXPECT_GE(server.keepAlives(), 1);
  EXPECT_TRUE(out.contains("BnetDisconnected\nReconnectScheduled\t")) << out.toStdString();
  EXPECT_TRUE(out.contains("\tServerClosed\nReconnecting\t1\nBNLSConnecting\n")) << out.toStdString();
  EXPECT_TRUE(out.contains("QueuedLineSent\tthird\nSendQueueChanged\t0\n")) << out.toStdString();
  const QByteArray err = cli.readAllStandardError();
  EXPECT_TRUE(
      QRegularExpression("\nquorvane-cli: waiting [1-6] s for the server's logon spacing\n").match(err).hasMatch())
      << err.toStdString();

  runEventLoopFor(200);
  EXPECT_EQ(cli.state(), QProcess::Running) << "input has ended, but the program stays";
  cli.kill();
  cli.waitForFinished(10000);
}

}  // namespace
