// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli asked to end by SIGTERM (as a service manager stops it): the
// lines it has read get a bounded time to leave, the connection closes, and
// the exit status tells whether all of them left. SIGHUP ends nothing.

#include "cli_options.h"
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "kit/scripted_peer.h"
#include "kit/wait.h"
#include "leave_signals.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>

using namespace kit;

namespace {

QByteArray numberedLines(int count) {
  QByteArray lines;
  for (int i = 1; i <= count; ++i) lines += "line " + QByteArray::number(i) + "\n";
  return lines;
}

TEST(CliLeaving, SigtermLetsQueuedLinesLeaveThenExits) {
  // Four lines leave at once and every further one waits its turn in the send
  // queue (the servers' flood limits): 5 lines all leave within the grace
  // period, 24 cannot.
  const struct {
    const char* name;
    int lines;
    bool hangupFirst;
    int exitCode;
    QByteArray lastError;
  } rows[] = {
      {"nothing waiting, after an ignored SIGHUP", 0, true, 0, "quorvane-cli: leaving on SIGTERM"},
      {"queued lines leave in time", 5, false, 0, "quorvane-cli: leaving on SIGTERM"},
      {"queued lines cannot leave in time", 24, false, 4,
       "quorvane-cli: leaving on SIGTERM, " + QByteArray::number(cli::kLeaveGraceSeconds) +
           " seconds given; not delivered: "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedPeer bnls(60000), bnet(60000);
    logon::Account a;
    a.botId = cli::kDefaultBNLSBotID;
    a.botPassword = cli::kDefaultBNLSBotPassword;
    a.server = bnet.address();
    a.bnlsServer = bnls.address();
    logon::scriptPeers(logon::fullLogon(a), bnls, bnet);
    const bool allLeave = row.exitCode == 0;
    for (int i = 1; allLeave && i <= row.lines; ++i) bnet.expect(bnetFrame(0x0E, nt("line " + QByteArray::number(i))));

    QProcess cli;
    QByteArray out;
    QObject::connect(&cli, &QProcess::readyReadStandardOutput, [&] { out += cli.readAllStandardOutput(); });
    cli.start(QStringLiteral(QUORVANE_CLI_PATH),
              {"--server", a.server, "--bnls", a.bnlsServer, "--user", a.username, "--password", a.password,
               "--product", a.product, "--cdkey", a.cdkey, "--channel", a.homeChannel, "--stay", "--send-queue"});
    ASSERT_TRUE(cli.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return out.contains("LoggedOnAs") || cli.state() == QProcess::NotRunning; }, 20000))
        << out.toStdString();
    if (row.hangupFirst) {
      ::kill(static_cast<pid_t>(cli.processId()), SIGHUP);
      runEventLoopFor(500);
      ASSERT_EQ(cli.state(), QProcess::Running) << "SIGHUP ended the program";
    }
    if (row.lines > 0) {
      cli.write(numberedLines(row.lines));
      ASSERT_TRUE(waitUntil([&] { return out.contains("SendQueueChanged\t"); }, 20000)) << out.toStdString();
    }
    cli.terminate();
    ASSERT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }, (cli::kLeaveGraceSeconds + 20) * 1000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), row.exitCode);
    EXPECT_FALSE(bnet.failed()) << bnet.failure().toStdString();
    if (allLeave) {
      EXPECT_TRUE(bnet.finished()) << "not every queued line reached the server";
    }
    EXPECT_TRUE(waitUntil([&] { return bnet.clientGone(); }, 10000)) << "the connection was left open";
    const QList<QByteArray> errors = cli.readAllStandardError().trimmed().split('\n');
    EXPECT_TRUE(errors.last().startsWith(row.lastError)) << errors.last().toStdString();
    if (row.exitCode == 4) {
      EXPECT_TRUE(errors.last().contains(" in the send queue")) << errors.last().toStdString();
    }
    if (row.hangupFirst) {
      EXPECT_TRUE(errors.contains("quorvane-cli: SIGHUP ignored: there is nothing to reopen"));
    }
  }
}

}  // namespace
