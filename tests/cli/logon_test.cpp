// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli logs on against scripted servers on 127.0.0.1 and prints what follows.

#include "cli_options.h"
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "kit/scripted_peer.h"
#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kit;

namespace {

enum class Settings { Options, ConfigFile };
// InputEnds: standard input ends once the chat has been printed; InputEndedEarly:
// it ends while the logon is still under way, so the last line must still go out.
enum class End { InputEnds, InputEndedEarly, ServerCloses };

QStringList settingsArguments(Settings how, const logon::Account& a, const QTemporaryDir& dir) {
  if (how == Settings::Options) {
    return {"--server", a.server,    "--bnls",  a.bnlsServer, "--user", a.username,  "--password",
            a.password, "--product", a.product, "--cdkey",    a.cdkey,  "--channel", a.homeChannel};
  }
  const QString path = dir.filePath(QStringLiteral("Config.ini"));
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[1]\nServer=elsewhere.example\n[2]\nCD-Key=" + a.cdkey + "\nServer=" + a.server + "\nProduct=" + a.product +
          "\nPassword=" + a.password + "\nUsername=" + a.username + "\nHome Channel=" + a.homeChannel +
          "\nConnect to Realm=False\n");
  f.close();
  // An option given beside the file takes precedence over it.
  return {"--config", path, "--bot", "2", "--bnls", a.bnlsServer};
}

TEST(CliLogon, LogsOnPrintsTheChatAndSendsTheInput) {
  struct Case {
    Settings settings;
    End end;
    int exitCode;
  };
  for (const Case& c : {Case{Settings::Options, End::InputEnds, 0}, Case{Settings::ConfigFile, End::ServerCloses, 3},
                        Case{Settings::Options, End::InputEndedEarly, 0}}) {
    const bool chat = c.end != End::InputEndedEarly;
    ScriptedPeer bnls, bnet;
    logon::Account a;
    a.botId = cli::kDefaultBNLSBotID;
    a.botPassword = cli::kDefaultBNLSBotPassword;
    a.server = bnet.address();
    a.bnlsServer = bnls.address();
    a.homeChannel = "Op Home";
    const QList<Step> steps = logon::fullLogon(a);
    logon::scriptPeers(steps, bnls, bnet);
    if (chat) {
      bnet.send(chatEventFrame(7, 0, 0, a.username, a.homeChannel) +
                chatEventFrame(1, 0, 25, "Bo", "RATS 1520 0 12 0 0 0 0 0 0") +
                chatEventFrame(5, 0, 25, "Bo", "hi\tthere"));
    }
    // The line typed during the logon goes out after the home channel's join.
    bnet.expect(bnetFrame(0x0E, nt("hello")));
    if (c.end == End::ServerCloses) bnet.closeConnection();

    QTemporaryDir dir;
    QProcess cli;
    QByteArray out;
    QObject::connect(&cli, &QProcess::readyReadStandardOutput, [&] { out += cli.readAllStandardOutput(); });
    cli.start(QStringLiteral(QUORVANE_CLI_PATH), settingsArguments(c.settings, a, dir));
    ASSERT_TRUE(cli.waitForStarted(10000));
    cli.write("hello\n");
    if (c.end == End::InputEndedEarly) cli.closeWriteChannel();

    ASSERT_TRUE(waitUntil([&] { return bnet.finished() || bnet.failed() || bnls.failed(); }, 20000))
        << out.toStdString();
    EXPECT_FALSE(bnls.failed()) << bnls.failure().toStdString();
    EXPECT_FALSE(bnet.failed()) << bnet.failure().toStdString();
    if (chat) {
      ASSERT_TRUE(waitUntil([&] { return out.contains("UserTalk") || cli.state() == QProcess::NotRunning; }, 20000));
    }
    if (c.end == End::InputEnds) cli.closeWriteChannel();
    ASSERT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }, 20000));
    out += cli.readAllStandardOutput();

    QByteArray expected = "BNLSConnecting\n";  // raised by Connect itself
    for (const Step& step : steps) {
      if (step.kind == Step::Event) expected += step.bytes + "\n";
    }
    if (chat) {
      expected +=
          "JoinedChannel\tOp Home\t0\tFalse\n"
          "UserInChannel\tBo\t0\tStarcraft (12 wins, with a rating of 1520 on the ladder).\t25\tSTAR\tFalse\n"
          "UserTalk\tBo\t0\thi\\x09there\t25\tFalse\n";
    }
    if (c.end == End::ServerCloses) expected += "BnetDisconnected\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), c.exitCode) << cli.readAllStandardError().toStdString();
  }
}

}  // namespace
