// SPDX-License-Identifier: GPL-3.0-or-later
// The soak: many bots through chat server restarts, proving nothing is lost.
//
//   soak [--bots N] [--servers S] [--minutes M] [--period SECONDS] [--spacing MS]
//        [--refuse SECONDS] [--flood SECONDS] [--kill-every SECONDS]
//   soak --serve S TIMEOUT SEED     (internal) the servers' child
//
// Every bot is a component with its send queue, keep-alive, a reconnector and
// a keeper, all sharing one logon pacer and one users database. The simulated
// servers run in a child process. Each period every chat server drops every
// connection just after each bot queued a paste, refuses connections for a
// while, then accepts again; a talk flood follows once the bots are back.
// Prints a row per period and a summary; exits 0 only when nothing was lost.

#include "server_child.h"
#include "soak_options.h"
#include "soak_run.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>

namespace {

// Each bot holds four descriptors or so (its sockets, and its users database's
// file, log and shared memory): 200 bots come near the usual soft limit of
// 1024, so the soak takes the hard limit.
void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a child that died is told by its exit status, not by a signal here
  raiseDescriptorLimit();
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments().mid(1);
  if (arguments.value(0) == "--serve" && arguments.size() == 4)
    return soak::serveChild(arguments[1].toInt(), arguments[2].toInt(), arguments[3].toUInt());
  if (arguments.contains("--help") || arguments.contains("-h")) {
    std::fputs(soak::kUsage, stdout);
    return 0;
  }
  QByteArray error;
  const std::optional<soak::SoakOptions> options = soak::parseOptions(arguments, &error);
  if (!options) {
    std::fprintf(stderr, "soak: %s\n%s", error.constData(), soak::kUsage);
    return 2;
  }
  soak::SoakRun run(*options, QCoreApplication::applicationFilePath());
  return run.run();
}
