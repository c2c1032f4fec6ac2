// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "kit/wait.h"
#include "simulation/sim_server.h"

#include <gtest/gtest.h>

#include <QProcess>

// One run of quorvane-cli as a keeping bot (by default Warden) in the channel
// Keep of the simulated servers, on the users database `database` (a file or
// an address); its input stays open until `finish`.
struct KeeperRun {
  QProcess cli;
  QByteArray out;
  QByteArray err;

  KeeperRun(const simulation::SimServer& server, const QString& database, const QStringList& extra,
            const QString& user = QStringLiteral("Warden")) {
    QObject::connect(&cli, &QProcess::readyReadStandardOutput, [this] { out += cli.readAllStandardOutput(); });
    QObject::connect(&cli, &QProcess::readyReadStandardError, [this] { err += cli.readAllStandardError(); });
    cli.start(QStringLiteral(QUORVANE_CLI_PATH),
              QStringList{"--server", QStringLiteral("127.0.0.1:%1").arg(server.bnetPort()), "--bnls",
                          QStringLiteral("127.0.0.1:%1").arg(server.bnlsPort()), "--user", user, "--password", "secret",
                          "--product", "RATS", "--cdkey", "1234567890123", "--channel", "Keep", "--keeper", database}
                  << extra);
    EXPECT_TRUE(cli.waitForStarted(10000));
  }
  bool prints(const QByteArray& text, int ms = 20000) {
    return waitUntil([&] { return out.contains(text) || cli.state() == QProcess::NotRunning; }, ms) &&
           out.contains(text);
  }
  // Input ends: the program exits once the lines waiting have left.
  int finish() {
    cli.closeWriteChannel();
    EXPECT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }, 30000));
    return cli.exitCode();
  }
};

inline simulation::SimUser visitor(const QByteArray& name) { return {name, 0, 30, "RATS 0 0 0 0 0 0 0 0 RATS"}; }
