// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli --local-hashing logs on against servers on 127.0.0.1: a chat
// server that checks every hash it gets against the account's password and
// the bot's keys, a BNLS server scripted to answer only the authorization and
// the version check, and for the realm character a scripted realm server.

#include "account_server.h"
#include "cli_options.h"
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "kit/scripted_peer.h"
#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace kit;

namespace {

// One logon per product. cdkey keeps the user's separators and case; lodkey is empty unless a
// second key is used; newAccount makes the server create the account; realm adds a realm logon.
struct Case {
  const char* name;
  const char* product;
  const char* cdkey;  // as a user might type it
  const char* lodkey;
  bool newAccount;
  bool realm;
};

// The keys vary in dashes, spaces, case and length, so the program's key normalisation is
// exercised as well.
const Case kCases[] = {
    {"StarcraftNewAccount", "RATS", "2068-4420-3841-5", "", true, false},
    {"WarcraftIINewAccount", "NB2W", "4x2e-v76j-n6kk-hnmc", "", true, false},
    {"WarcraftIIINewAccount", "3RAW", "HTGVXR-BFBDWV-MB9BB9-YDK4JY-F6", "", true, false},
    {"LordOfDestructionTwoKeys", "PX2D", "4X2EV76JN6KKHNMC", "zmchh9c4t72mkppc", false, false},
    {"DiabloIIRealmCharacter", "VD2D", "4X2E V76J N6KK HNMC", "", false, true},
};

// gtest prints a failing parameter by its name through this.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Keeps from a logon script only one socket's Writes and Feed steps, so a scripted peer plays just
// its part while AccountServer answers the chat side itself.
QList<Step> on(Sock sock, const QList<Step>& steps) {
  QList<Step> out;
  for (const Step& step : steps)
    if (step.sock == sock && (step.kind == Step::Writes || step.kind == Step::Feed)) out.append(step);
  return out;
}

struct CliLocalHashing : ::testing::TestWithParam<Case> {};

TEST_P(CliLocalHashing, LogsOnAskingBnlsOnlyForAuthorizationAndTheVersionCheck) {
  const Case& c = GetParam();
  // unused stands where scriptPeers wants a chat peer; after filtering by on() it gets no steps.
  ScriptedPeer bnls, realm, unused;
  logon::Account a;
  a.product = c.product;
  a.cdkey = c.cdkey;
  a.lodkey = c.lodkey;
  a.useRealm = c.realm;
  a.botId = cli::kDefaultBNLSBotID;
  a.botPassword = cli::kDefaultBNLSBotPassword;
  a.bnlsServer = bnls.address();
  a.realmAddress = QByteArray::fromHex("7F000001");
  a.realmPort = realm.port();
  // Built from the account before a.server is set, then the account takes the server's address.
  AccountServer bnet(a);
  a.server = bnet.address();
  if (!c.newAccount) bnet.addAccount();

  // BNLS is scripted for the authorization and the version check only; any further request stays
  // in received(), checked at 396.
  logon::scriptPeers(on(Sock::BNLS, logon::authorization(a)), bnls, unused);
  bnls.expect(logon::versionCheckRequest(a)).send(logon::versionCheckReply());
  if (c.realm) logon::scriptPeers(on(Sock::Realm, logon::realmLogon(a)), unused, unused, &realm);

  QStringList args{"--server", a.server,     "--bnls",    a.bnlsServer,  "--user",
                   a.username, "--password", a.password,  "--product",   a.product,
                   "--cdkey",  a.cdkey,      "--channel", a.homeChannel, "--local-hashing"};
  if (!a.lodkey.isEmpty()) args << "--lodkey" << a.lodkey;
  if (c.realm)
    args << "--use-realm"
         << "--realm" << a.realm << "--character" << a.character;
  QProcess cli;
  QByteArray out;
  QObject::connect(&cli, &QProcess::readyReadStandardOutput, [&] { out += cli.readAllStandardOutput(); });
  cli.start(QStringLiteral(QUORVANE_CLI_PATH), args);
  ASSERT_TRUE(cli.waitForStarted(10000));

  // Stops early when the program exits or AccountServer records a failure, instead of waiting the
  // full 20 seconds.
  const bool joined = waitUntil(
      [&] { return out.contains("JoinedChannel") || cli.state() == QProcess::NotRunning || !bnet.failures.isEmpty(); },
      20000);
  // Closing input lets the program end after it joins.
  cli.closeWriteChannel();
  ASSERT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }, 20000));
  out += cli.readAllStandardOutput();
  EXPECT_TRUE(joined) << out.toStdString();

  EXPECT_EQ(bnet.failures, QStringList{});
  EXPECT_TRUE(bnet.loggedOn);
  EXPECT_EQ(bnet.created, c.newAccount);
  EXPECT_FALSE(bnls.failed()) << bnls.failure().toStdString();
  EXPECT_TRUE(bnls.finished());
  EXPECT_EQ(bnls.received(), QByteArray()) << "BNLS asked for more than authorization and the version check";
  if (c.realm) {
    EXPECT_FALSE(realm.failed()) << realm.failure().toStdString();
    EXPECT_TRUE(realm.finished());
  }
  EXPECT_TRUE(out.contains("LoggedOnAs\t")) << out.toStdString();
  EXPECT_TRUE(out.contains("JoinedChannel\t" + a.homeChannel)) << out.toStdString();
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Products, CliLocalHashing, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A Warcraft III server that accepts the logon without proving it holds the
// account ends the run at once, even with no time limit on the logon.
TEST(CliLocalHashing, ServerThatCannotProveTheAccountEndsTheLogon) {
  // Same setup as the Warcraft III case, but with an existing account and an impostor server.
  ScriptedPeer bnls, unused;
  logon::Account a;
  a.product = "3RAW";
  a.cdkey = "HTGVXR-BFBDWV-MB9BB9-YDK4JY-F6";
  a.botId = cli::kDefaultBNLSBotID;
  a.botPassword = cli::kDefaultBNLSBotPassword;
  a.bnlsServer = bnls.address();
  AccountServer bnet(a);
  bnet.addAccount();
  bnet.impostor = true;
  a.server = bnet.address();
  logon::scriptPeers(on(Sock::BNLS, logon::authorization(a)), bnls, unused);
  bnls.expect(logon::versionCheckRequest(a)).send(logon::versionCheckReply());

  QProcess cli;
  QByteArray out;
  QObject::connect(&cli, &QProcess::readyReadStandardOutput, [&] { out += cli.readAllStandardOutput(); });
  cli.start(QStringLiteral(QUORVANE_CLI_PATH),
            {"--server", a.server, "--bnls", a.bnlsServer, "--user", a.username, "--password", a.password, "--product",
             a.product, "--cdkey", a.cdkey, "--local-hashing", "--logon-timeout", "0"});
  ASSERT_TRUE(cli.waitForStarted(10000));
  ASSERT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }, 20000)) << out.toStdString();
  out += cli.readAllStandardOutput();
  EXPECT_EQ(cli.exitCode(), 1);
  EXPECT_TRUE(
      out.endsWith("LogonEvent\t1\nLogonFailed\tServerUnproven\tThe chat server accepted the logon of the "
                   "account \"" +
                   a.username +
                   "\" without proving that it holds the account (packet 0x54 carries a wrong proof); the "
                   "connections were closed.\n"))
      << out.toStdString();
}

// A key that cannot be valid ends the run before anything is sent.
TEST(CliLocalHashing, MalformedKeyFailsBeforeAnyConnection) {
  // The key differs from StarcraftNewAccount's only in its last character.
  ScriptedPeer bnls;
  QProcess cli;
  // Port 1 has no chat server; what is tested is that BNLS is never contacted (459).
  cli.start(QStringLiteral(QUORVANE_CLI_PATH),
            {"--server", "127.0.0.1:1", "--bnls", bnls.address(), "--user", "alpha", "--password", "secret",
             "--product", "RATS", "--cdkey", "2068-4420-3841-6", "--local-hashing"});
  ASSERT_TRUE(cli.waitForStarted(10000));
  cli.closeWriteChannel();
  ASSERT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }, 20000));
  // The whole output is exactly these two lines.
  EXPECT_EQ(cli.readAllStandardOutput(),
            "BNLSDataError\t1\nLogonFailed\tCDKeyMalformed\t"
            "The CD-key fails its check: a character is mistyped.\n");
  EXPECT_EQ(cli.exitCode(), 1);
  EXPECT_FALSE(bnls.clientConnected());
}

}  // namespace
