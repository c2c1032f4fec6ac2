// SPDX-License-Identifier: GPL-3.0-or-later
// 1,000 cycles of Connect, logon, Disconnect on one component against the
// simulated servers, with resident memory after a warm-up and at the end.

#include "simulation/sim_server.h"
#include "kit/wait.h"
#include "process_stats.h"

#include <quorvane/quorvane.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 1000;
  simulation::SimServer server;
  Quorvane q;
  simulation::logOnToSimServer(q, server, "cycler", "Cycles");
  int joined = 0;
  QObject::connect(&q, &Quorvane::JoinedChannel, [&] { ++joined; });
  auto cycle = [&](int n) {
    q.Disconnect();
    q.Connect();
    if (!waitUntil([&] { return joined == n; }, 10000)) {
      std::fprintf(stderr, "cycle %d did not log on\n", n);
      std::exit(1);
    }
  };
  const int warmup = 20;
  for (int i = 1; i <= warmup; ++i) cycle(i);
  const long start = bench::residentKiB();
  for (int i = warmup + 1; i <= warmup + cycles; ++i) cycle(i);
  q.Disconnect();
  QCoreApplication::processEvents();
  const long end = bench::residentKiB();
  std::printf("%d cycles: resident %ld KiB after warm-up, %ld KiB at the end (%+ld KiB)\n", cycles, start, end,
              end - start);
  return 0;
}
