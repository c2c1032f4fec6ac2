// SPDX-License-Identifier: GPL-3.0-or-later
// N bots in one process, each logged on to a simulated loopback chat server
// (run in a child process, so its work is not counted) that streams chat events
// to every bot. Prints resident memory per bot, CPU time per 1,000 chat events
// and the longest event-loop delay, for N = 1, 10, 100, 200.
//
//   scale_bench                 the table, components only
//   scale_bench --window        the same with the full client window (offscreen)
//   scale_bench --serve N MS K  (internal) the server: K events per bot every MS ms

#include "bot_host.h"
#include "simulation/sim_server.h"
#include "kit/wait.h"
#include "loop_lag.h"
#include "process_stats.h"

#include <QApplication>
#include <QProcess>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kTickMs = 20;      // each bot gets one event every 20 ms: 50 events/s
constexpr int kStreamMs = 4000;  // measured streaming time per N
constexpr int kIdleMs = 2000;    // measured quiet time per N, the baseline

// The server answers "in chat" once every bot has joined, and starts the stream
// when it reads a line on its standard input.
int serve(int bots, int tickMs, int perTick) {
  simulation::SimServer server;
  if (const int users = qEnvironmentVariableIntValue("SIM_CHANNEL_USERS")) server.setChannelUsers(users);
  std::printf("%u %u\n", server.bnlsPort(), server.bnetPort());
  std::fflush(stdout);
  bool told = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!told && server.botsInChat() >= bots) {
      std::printf("in chat\n");
      std::fflush(stdout);
      told = true;
    }
  });
  poll.start(5);
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char line[64];
    if (::read(0, line, sizeof line) <= 0) return qApp->quit();
    server.startStream(tickMs, perTick);
  });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { server.stopStream(); });
  QTimer::singleShot(600000, qApp, &QCoreApplication::quit);  // stops by itself
  return qApp->exec();
}

struct Row {
  int bots;
  double kibPerBot;
  double idleCpuMsPerSecond;  // the baseline: bots in their channels, no chat
  double cpuMsPer1000;        // beyond the baseline
  double idleLagMs;
  double worstLagMs;
  quint64 events;
};

struct Phase {
  double cpu;
  double worstLagMs;
};

Phase measurePhase(int ms) {
  bench::LoopLag lag;
  const double cpuBefore = bench::cpuSeconds();
  lag.start();
  runEventLoopFor(ms);
  lag.stop();
  return {bench::cpuSeconds() - cpuBefore, lag.worstMs()};
}

Row measure(int n, bool window) {
  QProcess server;
  server.start(QCoreApplication::applicationFilePath(), {"--serve", QString::number(n), QString::number(kTickMs), "1"});
  server.waitForReadyRead(10000);
  const QList<QByteArray> ports = server.readLine().trimmed().split(' ');
  const QByteArray bnls = "127.0.0.1:" + ports.value(0), bnet = "127.0.0.1:" + ports.value(1);

  const long rssBefore = bench::residentKiB();
  auto host = window ? bench::makeWindowHost() : bench::makeComponentHost();
  host->connectBots(n, bnls, bnet);
  if (!waitUntil([&] { return host->botsInChannel() >= n && server.canReadLine(); }, 60000))
    std::fprintf(stderr, "only %d of %d bots reached their channel\n", host->botsInChannel(), n);
  server.readLine();
  runEventLoopFor(200);  // the channel listings settle

  const Phase idle = measurePhase(kIdleMs);
  server.write("stream\n");
  waitUntil([&] { return host->chatEvents() > quint64(n) * 8; }, 5000);  // the stream has begun
  const quint64 eventsBefore = host->chatEvents();
  const Phase busy = measurePhase(kStreamMs);
  const quint64 events = host->chatEvents() - eventsBefore;
  const long rssAfter = bench::residentKiB();

  host.reset();
  server.closeWriteChannel();
  server.kill();
  server.waitForFinished();
  const double idleCpuPerMs = idle.cpu / kIdleMs;
  const double streamCpu = busy.cpu - idleCpuPerMs * kStreamMs;
  return {n,
          double(rssAfter - rssBefore) / n,
          idleCpuPerMs * 1000.0 * 1000.0,
          events ? streamCpu * 1000.0 * 1000.0 / double(events) : 0.0,
          idle.worstLagMs,
          busy.worstLagMs,
          events};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && QByteArray(argv[1]) == "--serve") {
    QCoreApplication app(argc, argv);
    return serve(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  }
  const bool window = argc >= 2 && QByteArray(argv[1]) == "--window";
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::printf(
      "%s: per row %d ms quiet (the baseline), then %d ms of 50 chat events per bot per second;\n"
      "CPU per 1000 events is beyond the quiet baseline\n",
      window ? "client window (offscreen)" : "components only", kIdleMs, kStreamMs);
  std::printf("%6s %12s %16s %16s %14s %14s %9s\n", "bots", "KiB per bot", "idle CPU ms/s", "CPU ms/1000 ev",
              "idle lag ms", "worst lag ms", "events");
  for (int n : {1, 10, 100, 200}) {
    const Row r = measure(n, window);
    std::printf("%6d %12.1f %16.2f %16.2f %14.2f %14.2f %9llu\n", r.bots, r.kibPerBot, r.idleCpuMsPerSecond,
                r.cpuMsPer1000, r.idleLagMs, r.worstLagMs, static_cast<unsigned long long>(r.events));
    std::fflush(stdout);
  }
  return 0;
}
