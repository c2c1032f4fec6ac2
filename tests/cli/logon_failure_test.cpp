// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli against loopback servers bent to end the logon short of chat:
// the last line it prints is LogonFailed with the reason word and the
// sentence, and it exits with status 1. Against servers that refuse the old
// version byte, or that know no account yet, it reaches the channel.

#include "cli_options.h"
#include "kit/conversation.h"
#include "kit/logon_failures.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "kit/scripted_peer.h"
#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>

#include <algorithm>

using namespace kit;
using namespace kit::logon;

namespace {

// Every case within this, the silent server's 3 seconds included.
constexpr int kBoundMs = 15000;

struct Servers {
  ScriptedPeer bnls, bnet, realm;

  // The console host's bot login, pointed at these servers.
  Account account() const {
    Account a;
    a.botId = cli::kDefaultBNLSBotID;
    a.botPassword = cli::kDefaultBNLSBotPassword;
    a.bnlsServer = bnls.address();
    a.server = bnet.address();
    a.realmAddress = QByteArray::fromHex("7F000001");
    a.realmPort = realm.port();
    return a;
  }
};

QStringList argumentsFor(const Account& a) {
  QStringList args{"--server", a.server,    "--bnls",  a.bnlsServer, "--user", a.username,  "--password",
                   a.password, "--product", a.product, "--cdkey",    a.cdkey,  "--channel", a.homeChannel};
  if (a.product == "PX2D") args << "--lodkey" << a.lodkey;
  if (a.useRealm)
    args << "--use-realm"
         << "--realm" << a.realm << "--character" << a.character;
  if (a.changePassword) args << "--new-password" << a.newPassword;
  return args;
}

struct CliRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs the program while the servers of this process play their scripts.
// Standard input stays open unless `endInputOn` appears in the output.
CliRun run(const QStringList& args, const QByteArray& endInputOn = {}) {
  QProcess cli;
  CliRun r;
  QObject::connect(&cli, &QProcess::readyReadStandardOutput, [&] { r.out += cli.readAllStandardOutput(); });
  cli.start(QStringLiteral(QUORVANE_CLI_PATH), args);
  EXPECT_TRUE(cli.waitForStarted(10000));
  if (!endInputOn.isEmpty()) {
    EXPECT_TRUE(waitUntil([&] { return r.out.contains(endInputOn) || cli.state() == QProcess::NotRunning; }, kBoundMs))
        << r.out.toStdString();
    cli.closeWriteChannel();
  }
  EXPECT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }, kBoundMs)) << r.out.toStdString();
  if (cli.state() != QProcess::NotRunning) {
    cli.kill();
    cli.waitForFinished(5000);
  }
  r.out += cli.readAllStandardOutput();
  r.err = cli.readAllStandardError();
  r.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
  return r;
}

QByteArray lastLine(const QByteArray& out) { return out.trimmed().split('\n').last(); }

class CliFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(CliFailure, PrintsLogonFailedLastAndExitsWithOne) {
  Servers servers;
  Failure f{};
  for (const Failure& each : failures(servers.account()))
    if (QByteArray(each.name) == GetParam()) f = each;
  ASSERT_NE(f.name, nullptr);
  QTcpServer closedPort;
  if (f.reason == "SocketError") {  // a chat server that refuses the connection
    ASSERT_TRUE(closedPort.listen(QHostAddress::LocalHost, 0));
    f.account.server = "127.0.0.1:" + QByteArray::number(closedPort.serverPort());
    closedPort.close();
  }
  scriptPeers(f.steps, servers.bnls, servers.bnet, &servers.realm);

  QElapsedTimer clock;
  clock.start();
  const CliRun r = run(argumentsFor(f.account));
  EXPECT_LT(clock.elapsed(), kBoundMs);
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_EQ(r.out.count("LogonFailed\t"), 1) << r.out.toStdString();
  if (f.reason == "SocketError")
    EXPECT_TRUE(lastLine(r.out).startsWith("LogonFailed\tSocketError\tThe connection to the chat server failed"))
        << r.out.toStdString();
  else
    EXPECT_EQ(lastLine(r.out), f.line()) << r.out.toStdString();
  for (const ScriptedPeer* peer : {&servers.bnls, &servers.bnet, &servers.realm})
    EXPECT_FALSE(peer->failed()) << peer->failure().toStdString();
  EXPECT_TRUE(r.err.contains("the logon failed: ")) << r.err.toStdString();
}

// A loopback server cannot make the socket fail mid-connection: those cases
// are left to the component's own tests, but for the chat server that refuses
// the connection.
std::vector<const char*> failureNames() {
  std::vector<const char*> names;
  for (const Failure& f : failures(Account{})) {
    const bool socketFails =
        std::any_of(f.steps.begin(), f.steps.end(), [](const Step& s) { return s.kind == Step::Failure; });
    if (!socketFails || f.reason == "SocketError") names.push_back(f.name);
  }
  return names;
}

INSTANTIATE_TEST_SUITE_P(Cases, CliFailure, ::testing::ValuesIn(failureNames()),
                         [](const auto& info) { return std::string(info.param); });

// The BNLS server's version-check refusal shows as its own event line first.
TEST(CliLogonFailure, BNLSDataErrorIsPrinted) {
  Servers servers;
  for (const Failure& f : failures(servers.account())) {
    if (QByteArray(f.name) != "BNLSRefusesTheVersionCheck") continue;
    scriptPeers(f.steps, servers.bnls, servers.bnet);
    const CliRun r = run(argumentsFor(f.account));
    EXPECT_TRUE(r.out.endsWith("BNLSDataError\t2\n" + f.line() + "\n")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("the logon failed: BNLSDataError\t2")) << r.err.toStdString();
  }
}

// A chat server that accepts the connection and never answers: the logon
// gives up after --logon-timeout seconds.
TEST(CliLogonFailure, SilentServerTimesOut) {
  Servers servers;
  const Account a = servers.account();
  scriptPeers(through(fullLogon(a), "protocol byte and 0x50"), servers.bnls, servers.bnet);
  const CliRun r = run(argumentsFor(a) << "--logon-timeout"
                                       << "3");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(lastLine(r.out),
            "LogonFailed\tTimeout\tThe logon did not reach chat within 3 seconds; the connections were closed.");
  EXPECT_TRUE(servers.bnet.clientGone() || waitUntil([&] { return servers.bnet.clientGone(); }));
}

// Logons that pass through what used to end the console host: a refused old
// version byte (tried again with BNLS's), an account that does not exist yet
// (created on the way), on the Starcraft and Warcraft III paths.
TEST(CliLogon, ReachesTheChannelThroughARetryOrACreation) {
  struct Case {
    const char* name;
    const char* product;
    QList<Step> (*steps)(const Account&);
  };
  const Case cases[] = {
      {"old version byte", "RATS", fullLogonWithVersionRetry},
      {"Starcraft account created", "RATS",
       [](const Account& a) { return authorization(a) + versionCheck(a) + creationLogon(a) + enterChat(a); }},
      {"Warcraft III account created", "3RAW",
       [](const Account& a) { return authorization(a) + versionCheck(a) + creationLogon(a) + enterChat(a); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Servers servers;
    Account a = servers.account();
    a.product = c.product;
    a.bnlsVersionByte = 0xD3;
    const QList<Step> steps = c.steps(a);
    scriptPeers(steps, servers.bnls, servers.bnet);
    servers.bnet.send(chatEventFrame(7, 0, 0, a.username, a.homeChannel));
    const CliRun r = run(argumentsFor(a), "JoinedChannel");
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QByteArray expected = "BNLSConnecting\n";
    for (const QByteArray& line : eventsOf(steps)) expected += line + "\n";
    EXPECT_EQ(r.out, expected + "JoinedChannel\t" + a.homeChannel + "\t0\tFalse\n");
    EXPECT_FALSE(servers.bnls.failed()) << servers.bnls.failure().toStdString();
    EXPECT_FALSE(servers.bnet.failed()) << servers.bnet.failure().toStdString();
  }
}

}  // namespace
