// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli against loopback servers that misbehave once the bot is in
// chat or before: a frame length no frame can have, a server that stops
// reading while a paste of any size comes in, a logon that never finishes
// while input has ended. The program says why it ends, holds its memory to a
// fixed bound, and its exit status tells what was not delivered.

#include "cli_options.h"
#include "kit/conversation.h"
#include "kit/logon_script.h"
#include "kit/printers.h"
#include "kit/scripted_peer.h"
#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

using namespace kit;

namespace {

struct Servers {
  ScriptedPeer bnls{60000}, bnet{60000};

  logon::Account account() const {
    logon::Account a;
    a.botId = cli::kDefaultBNLSBotID;
    a.botPassword = cli::kDefaultBNLSBotPassword;
    a.bnlsServer = bnls.address();
    a.server = bnet.address();
    return a;
  }
};

QStringList argumentsFor(const logon::Account& a) {
  return {"--server", a.server,    "--bnls",  a.bnlsServer, "--user", a.username,  "--password",
          a.password, "--product", a.product, "--cdkey",    a.cdkey,  "--channel", a.homeChannel};
}

struct Cli {
  QProcess process;
  QByteArray out;

  explicit Cli(const QStringList& args) {
    QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { out += process.readAllStandardOutput(); });
    process.start(QStringLiteral(QUORVANE_CLI_PATH), args);
    EXPECT_TRUE(process.waitForStarted(10000));
  }
  ~Cli() {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(5000);
  }
  bool ended(int withinMs) {
    return waitUntil([this] { return process.state() == QProcess::NotRunning; }, withinMs);
  }
  int exitCode() const { return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1; }
  QByteArray lastErrorLine() {
    const QByteArray err = process.readAllStandardError().trimmed();
    return err.split('\n').last();
  }
  // Kilobytes from the process's /proc status: VmRSS now, VmHWM the peak so far.
  qint64 memory(const char* field) const {
    QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith(field))
        return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').first().toLongLong();
    return -1;
  }
};

// After chat the program's last word is why the connection ended; before chat
// it is the LogonFailed of any reply the logon cannot go on from (the logon
// failure table's ImpossibleFrameLengthBeforeChat).
TEST(CliHostileServer, ImpossibleFrameLengthInChatIsNamed) {
  const std::pair<const char*, const char*> rows[] = {
      {"FF 0F 00 00 00", "0"}, {"FF 0F 01 00 00", "1"}, {"FF 0F 03 00 00", "3"}, {"FF 0F FF FF 00", "65535"}};
  for (const auto& [bytes, length] : rows) {
    SCOPED_TRACE(length);
    Servers servers;
    const logon::Account a = servers.account();
    logon::scriptPeers(logon::fullLogon(a), servers.bnls, servers.bnet);
    servers.bnet.send(hex(bytes));
    Cli cli(argumentsFor(a));
    ASSERT_TRUE(cli.ended(20000)) << cli.out.toStdString();
    const QByteArray why = "The chat server sent a packet 0x0F with the length " + QByteArray(length) +
                           ", which no packet can have; the connection was closed.";
    EXPECT_EQ(cli.exitCode(), 3);
    EXPECT_TRUE(cli.out.endsWith("InvalidFrame\t" + why + "\nBnetDisconnected\n")) << cli.out.toStdString();
    EXPECT_EQ(cli.lastErrorLine(), "quorvane-cli: the connection ended: " + why);
  }
}

// A paste far larger than any buffer, to a server that has stopped reading
// once the bot joined its channel: the program reads only as much as the
// connection takes, so its memory stays within a fixed bound, and when nothing
// has left for --send-timeout seconds it says what was not delivered and
// exits 4, instead of holding the paste in memory and exiting 0.
TEST(CliHostileServer, ServerThatNeverReadsMeetsABoundedProgram) {
  constexpr qsizetype kPaste = 16 * 1024 * 1024;
  constexpr qint64 kBoundKiB = 8 * 1024;  // growth allowed over the logged-on program
  Servers servers;
  const logon::Account a = servers.account();
  logon::scriptPeers(logon::fullLogon(a), servers.bnls, servers.bnet);
  servers.bnet.stopReading();
  Cli cli(argumentsFor(a) << "--send-timeout"
                          << "2");
  ASSERT_TRUE(waitUntil([&] { return servers.bnet.finished() || cli.process.state() == QProcess::NotRunning; }, 20000))
      << cli.out.toStdString();
  runEventLoopFor(300);
  const qint64 before = cli.memory("VmRSS:");
  ASSERT_GT(before, 0);

  QByteArray paste;
  paste.reserve(kPaste);
  for (int i = 0; paste.size() < kPaste; ++i)
    paste += "line " + QByteArray::number(i) + " " + QByteArray(180, 'x') + "\n";
  cli.process.write(paste);
  qint64 peak = 0;
  QElapsedTimer clock;
  clock.start();
  while (cli.process.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
    peak = std::max(peak, cli.memory("VmHWM:"));
    runEventLoopFor(20);
  }
  ASSERT_EQ(cli.process.state(), QProcess::NotRunning);
  EXPECT_GT(cli.process.bytesToWrite(), kPaste / 2) << "the program stopped reading";
  EXPECT_LT(peak - before, kBoundKiB) << "peak " << peak << " KiB, logged on " << before << " KiB";
  std::printf("memory: %lld KiB logged on, peak %lld KiB with the paste\n", static_cast<long long>(before),
              static_cast<long long>(peak));
  EXPECT_EQ(cli.exitCode(), 4);
  const QByteArray last = cli.lastErrorLine();
  EXPECT_TRUE(last.startsWith("quorvane-cli: nothing could be sent for 2 seconds; not delivered: "))
      << last.toStdString();
  EXPECT_TRUE(last.contains(" bytes not taken by the server")) << last.toStdString();
  EXPECT_TRUE(last.endsWith(", the rest of standard input")) << last.toStdString();
}

// Input that ends before the logon has finished ends the program: at once
// when nothing was typed, else once --send-timeout seconds pass without the
// logon letting the lines go (here it never finishes and has no time limit).
TEST(CliHostileServer, InputEndingBeforeTheLogonEndsTheProgram) {
  const struct {
    const char* name;
    QByteArray input;
    int exitCode;
    QByteArray lastError;
  } rows[] = {
      {"nothing typed", {}, 0, {}},
      {"two lines typed", "hello\nthere\n", 4,
       "quorvane-cli: nothing could be sent for 2 seconds; not delivered: 2 lines waiting for the logon"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Servers servers;
    const logon::Account a = servers.account();
    logon::scriptPeers(logon::through(logon::fullLogon(a), "protocol byte and 0x50"), servers.bnls, servers.bnet);
    Cli cli(argumentsFor(a) << "--logon-timeout"
                            << "0"
                            << "--send-timeout"
                            << "2");
    ASSERT_TRUE(waitUntil([&] { return servers.bnet.finished(); }, 20000)) << cli.out.toStdString();
    cli.process.write(row.input);
    cli.process.closeWriteChannel();
    ASSERT_TRUE(cli.ended(10000)) << cli.out.toStdString();
    EXPECT_EQ(cli.exitCode(), row.exitCode);
    EXPECT_EQ(cli.lastErrorLine(), row.lastError);
    EXPECT_FALSE(cli.out.contains("LogonFailed")) << cli.out.toStdString();
  }
}

// A line the send queue has no room for (one of some 600 pieces) is refused
// whole, said so on standard error, and the exit status tells it.
TEST(CliHostileServer, LineTheQueueCannotHoldIsReported) {
  Servers servers;
  const logon::Account a = servers.account();
  logon::scriptPeers(logon::fullLogon(a), servers.bnls, servers.bnet);
  Cli cli(argumentsFor(a) << "--send-queue");
  ASSERT_TRUE(waitUntil([&] { return servers.bnet.finished(); }, 20000)) << cli.out.toStdString();
  const QByteArray huge(100 * 1024, 'z');
  cli.process.write(huge + "\n");
  cli.process.closeWriteChannel();
  ASSERT_TRUE(cli.ended(20000)) << cli.out.toStdString();
  EXPECT_EQ(cli.exitCode(), 4);
  EXPECT_TRUE(cli.out.contains("SendQueueFull\t" + huge + "\t0\n")) << cli.out.left(300).toStdString();
  const QByteArray err = cli.process.readAllStandardError();
  EXPECT_TRUE(err.contains("quorvane-cli: the send queue has no room for the line (0 lines waiting); not sent: zzz"))
      << err.left(300).toStdString();
  EXPECT_TRUE(err.endsWith("quorvane-cli: 1 line not sent: the send queue had no room\n"))
      << err.right(300).toStdString();
}

}  // namespace
