// SPDX-License-Identifier: GPL-3.0-or-later
// Simulated BNLS and chat servers for the accessibility walk
// (walk_window.py): prints "BNLS_PORT BNET_PORT" on one line, then serves on
// 127.0.0.1 until its standard input closes or three minutes pass.

#include <simulation/sim_server.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  simulation::SimServer server;
  std::printf("%u %u\n", unsigned(server.bnlsPort()), unsigned(server.bnetPort()));
  std::fflush(stdout);
  QTimer::singleShot(180000, &app, &QCoreApplication::quit);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
    char byte;
    if (read(STDIN_FILENO, &byte, 1) <= 0) app.quit();
  });
  return app.exec();
}
