// SPDX-License-Identifier: GPL-3.0-or-later
// Many Connect, logon, Disconnect cycles on one component against the simulated
// servers: every cycle logs on, and LeakSanitizer (at exit) sees nothing left over.

#include "kit/event_recorder.h"
#include "simulation/sim_server.h"
#include "kit/wait.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

TEST(ConnectCycles, ThousandLogonsOnOneComponent) {
  simulation::SimServer server;
  Quorvane q;
  simulation::logOnToSimServer(q, server, "cycler", "Cycles");
  int loggedOn = 0;
  QObject::connect(&q, &Quorvane::JoinedChannel, [&] { ++loggedOn; });
  for (int cycle = 1; cycle <= 1000; ++cycle) {
    q.Disconnect();
    q.Connect();
    ASSERT_TRUE(waitUntil([&] { return loggedOn == cycle; })) << "cycle " << cycle;
  }
  q.Disconnect();
}
