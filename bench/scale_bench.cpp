// N bots in one process, each logged on to a simulated loopback chat server
// (run in a child process, so its work is not counted) that streams chat events
// to every bot. Prints resident memory per bot, CPU time per 1,000 chat events
// and the longest event-loop delay, for N = 1, 10, 100, 200.
//
//   scale_bench                 the table, components only
//   scale_bench --window        the same with the full client window (offscreen)
//   scale_bench --serve N MS K  (internal) the server: K events per bot every MS ms

#include "bot_host.h"
#include "kit/sim_server.h"
#include "kit/wait.h"
#include "loop_lag.h"
#include "process_stats.h"

#include <QApplication>
#include <QProcess>

#include <cstdio>
#include <memory>

namespace {

constexpr int kTickMs = 20;       // each bot gets one event every 20 ms: 50 events/s
constexpr int kStreamMs = 4000;   // measured streaming time per N

int serve(int bots, int tickMs, int perTick) {
  kit::SimServer server;
  std::printf("%u %u\n", server.bnlsPort(), server.bnetPort());
  std::fflush(stdout);
  bool streaming = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!streaming && server.botsInChat() >= bots) {
      server.startStream(tickMs, perTick);
      streaming = true;
    }
  });
  poll.start(5);
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { server.stopStream(); });
  QTimer::singleShot(600000, qApp, &QCoreApplication::quit);  // stops by itself
  return qApp->exec();
}

struct Row {
  int bots;
  double kibPerBot;
  double cpuMsPer1000;
  double worstLagMs;
  quint64 events;
};

Row measure(int n, bool window) {
  QProcess server;
  server.start(QCoreApplication::applicationFilePath(),
               {"--serve", QString::number(n), QString::number(kTickMs), "1"});
  server.waitForReadyRead(10000);
  const QList<QByteArray> ports = server.readLine().trimmed().split(' ');
  const QByteArray bnls = "127.0.0.1:" + ports.value(0), bnet = "127.0.0.1:" + ports.value(1);

  const long rssBefore = bench::residentKiB();
  auto host = bench::makeBotHost(window);
  host->connectBots(n, bnls, bnet);
  if (!waitUntil([&] { return host->botsInChannel() >= n; }, 60000))
    std::fprintf(stderr, "only %d of %d bots reached their channel\n", host->botsInChannel(), n);
  waitUntil([&] { return host->chatEvents() > quint64(n) * 2; }, 5000);  // the stream has begun

  bench::LoopLag lag;
  const quint64 eventsBefore = host->chatEvents();
  const double cpuBefore = bench::cpuSeconds();
  lag.start();
  waitUntil([] { return false; }, kStreamMs);
  lag.stop();
  const double cpu = bench::cpuSeconds() - cpuBefore;
  const quint64 events = host->chatEvents() - eventsBefore;
  const long rssAfter = bench::residentKiB();

  host.reset();
  server.kill();
  server.waitForFinished();
  return {n, double(rssAfter - rssBefore) / n, events ? cpu * 1000.0 * 1000.0 / double(events) : 0.0,
          lag.worstMs(), events};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && QByteArray(argv[1]) == "--serve") {
    QCoreApplication app(argc, argv);
    return serve(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  }
  const bool window = argc >= 2 && QByteArray(argv[1]) == "--window";
  if (window) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::printf("%s: %d ms of streaming per row, 50 chat events per bot per second\n",
              window ? "client window (offscreen)" : "components only", kStreamMs);
  std::printf("%6s %14s %22s %18s %10s\n", "bots", "KiB per bot", "CPU ms per 1000 events", "worst loop lag ms",
              "events");
  for (int n : {1, 10, 100, 200}) {
    const Row r = measure(n, window);
    std::printf("%6d %14.1f %22.2f %18.2f %10llu\n", r.bots, r.kibPerBot, r.cpuMsPer1000, r.worstLagMs,
                static_cast<unsigned long long>(r.events));
    std::fflush(stdout);
  }
  return 0;
}
