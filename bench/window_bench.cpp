// SPDX-License-Identifier: GPL-3.0-or-later
// The client window showing one bot on the offscreen platform, fed by a
// simulated chat server in a child process (so the server's work is not
// counted). Every figure is process CPU time, never wall time, and stands
// beside a baseline measured in the same run:
//
//   - CPU per chat event for the shown bot at 50 events/s and at 2,000 events/s,
//     beside a bare component receiving the same stream (the console host's way);
//   - the event loop's worst lateness during the flood, beside the bare component's;
//   - a 2,000-user channel join, CPU from the first user to the list drawn with
//     the last one, beside the bare component reading the same join;
//   - switching the shown bot to that bot (2,000 users, a full chat history)
//     until drawn, beside one forced repaint of the whole window.
//
// The window paints the way it does on a screen: Qt's own update requests,
// counted here to show that the frames were drawn.
//
//   bench_window                  the table
//   bench_window --serve USERS    (internal) the server; reads "stream MS K" and "stop" lines

#include "simulation/sim_server.h"
#include "kit/wait.h"
#include "loop_lag.h"
#include "process_stats.h"

#include "client/mainfrm.h"
#include "settings/bot_settings.h"
#include "settings/ini_file.h"

#include <quorvane/quorvane.h>

#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextEdit>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kChannelUsers = 2000;
constexpr int kSteadyMs = 10000;  // measured time at 50 events/s
constexpr int kFloodMs = 4000;    // measured time at 2,000 events/s
constexpr int kSwitches = 7;      // bot switches measured; the median is shown

int serve(int users) {
  simulation::SimServer server;
  server.setChannelUsers(users);
  std::printf("%u %u\n", server.bnlsPort(), server.bnetPort());
  std::fflush(stdout);
  QByteArray pending;
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char chunk[256];
    const ssize_t got = ::read(0, chunk, sizeof chunk);
    if (got <= 0) return qApp->quit();
    pending.append(chunk, got);
    for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
      const QList<QByteArray> words = pending.left(end).split(' ');
      if (words.value(0) == "stream")
        server.startStream(words.value(1).toInt(), words.value(2).toInt());
      else
        server.stopStream();
    }
  });
  QTimer::singleShot(600000, qApp, &QCoreApplication::quit);  // stops by itself
  return qApp->exec();
}

// The simulated server in a child process.
class Server {
public:
  Server() {
    m_process.start(QCoreApplication::applicationFilePath(), {"--serve", QString::number(kChannelUsers)});
    m_process.waitForReadyRead(10000);
    const QList<QByteArray> ports = m_process.readLine().trimmed().split(' ');
    bnls = "127.0.0.1:" + ports.value(0);
    bnet = "127.0.0.1:" + ports.value(1);
  }
  ~Server() {
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) m_process.kill();
  }
  void stream(int intervalMs, int perTick) { command(QStringLiteral("stream %1 %2\n").arg(intervalMs).arg(perTick)); }
  void stop() { command(QStringLiteral("stop\n")); }

  QByteArray bnls, bnet;

private:
  void command(const QString& line) {
    m_process.write(line.toLatin1());
    m_process.waitForBytesWritten(1000);
  }
  QProcess m_process;
};

// One bot seen through its component's signals, whichever host shows it.
class Probe {
public:
  explicit Probe(Quorvane& q) {
    QObject::connect(&q, &Quorvane::JoinedChannel, [this] {
      joinCpu = bench::cpuSeconds();
      joined = true;
    });
    QObject::connect(&q, &Quorvane::UserInChannel, [this] {
      if (++listed == kChannelUsers + 1) lastUserCpu = bench::cpuSeconds();  // the bot itself and the others
    });
    QObject::connect(&q, &Quorvane::UserTalk, [this] { ++talks; });
  }
  bool joined = false;
  int listed = 0;
  quint64 talks = 0;
  double joinCpu = 0;
  double lastUserCpu = 0;
};

// Counts the frames drawn into a widget.
class PaintCounter : public QObject {
public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int paints = 0;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct Rate {
  double cpuUsPerEvent = 0;
  double worstLagMs = 0;
  double framesPerSecond = 0;
  quint64 events = 0;
};

struct Figures {
  double joinMs = 0;
  double idleCpuMsPerSecond = 0;
  Rate steady, flood;
};

Rate streamAt(Server& server, Probe& probe, int intervalMs, int perTick, int ms, bool watchLag,
              const PaintCounter* frames) {
  server.stream(intervalMs, perTick);
  const quint64 start = probe.talks;
  waitUntil([&] { return probe.talks >= start + quint64(perTick) * 5; });  // the stream has begun
  bench::LoopLag lag;
  const quint64 before = probe.talks;
  const int paintsBefore = frames ? frames->paints : 0;
  const double cpu = bench::cpuSeconds();
  if (watchLag) lag.start();
  runEventLoopFor(ms);
  lag.stop();
  Rate r;
  r.events = probe.talks - before;
  r.cpuUsPerEvent = r.events ? (bench::cpuSeconds() - cpu) * 1e6 / double(r.events) : 0;
  r.worstLagMs = watchLag ? lag.worstMs() : 0;
  r.framesPerSecond = frames ? (frames->paints - paintsBefore) * 1000.0 / ms : 0;
  server.stop();
  quint64 seen = probe.talks;
  do {  // until the stream has drained
    seen = probe.talks;
    runEventLoopFor(100);
  } while (probe.talks != seen);
  return r;
}

double idleCpuMsPerSecond() {
  const double cpu = bench::cpuSeconds();
  runEventLoopFor(1000);
  return (bench::cpuSeconds() - cpu) * 1000.0;
}

void measureStreams(Server& server, Probe& probe, Figures& f, const PaintCounter* frames) {
  f.idleCpuMsPerSecond = idleCpuMsPerSecond();
  f.steady = streamAt(server, probe, 20, 1, kSteadyMs, false, frames);  // 50 events/s
  f.flood = streamAt(server, probe, 10, 20, kFloodMs, true, frames);    // 2,000 events/s
}

// The bare component, the console host's way.
Figures measureComponent() {
  Server server;
  Quorvane q;
  Probe probe(q);
  simulation::logOnToSimServer(q, server.bnls, server.bnet, "bench", "Load");
  q.Connect();
  Figures f;
  if (!waitUntil([&] { return probe.listed > kChannelUsers; }, 60000))
    std::fprintf(stderr, "the component never joined\n");
  f.joinMs = (probe.lastUserCpu - probe.joinCpu) * 1000.0;
  runEventLoopFor(200);
  measureStreams(server, probe, f, nullptr);
  return f;
}

struct WindowFigures : Figures {
  double switchMs = 0;
  double repaintMs = 0;
  qsizetype historyEntries = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

WindowFigures measureWindow() {
  Server server;
  QTemporaryDir dir;
  const QString file = dir.filePath("Config.ini");
  dravel::INIFile ini;
  ini.FileName = file;
  dravel::BotSettings s;
  s.Username = "bench";
  s.Password = "secret";
  s.Server = QString::fromLatin1(server.bnet);
  s.CDKey = "1234567890123";
  s.Product = "RATS";
  s.HomeChannel = "Load";
  s.DisplayTimestamp = true;
  s.BNLSServer = QString::fromLatin1(server.bnls);
  dravel::SaveBotSettings(ini, 1, s);

  dravel::Mainfrm w(file);
  w.setChatLogFolder(dir.filePath("logs"));  // logs on, as a user has them, but not in the user's folder
  w.resize(900, 600);
  w.show();
  waitUntil([&] { return w.isVisible(); });
  runEventLoopFor(200);
  Probe probe(*w.conn[0]);
  PaintCounter chatFrames(w.RTBc->viewport());
  PaintCounter listFrames(w.lstusers->viewport());

  WindowFigures f;
  w.lblc_Click();
  if (!waitUntil([&] { return probe.listed > kChannelUsers; }, 60000))
    std::fprintf(stderr, "the window never joined\n");
  // Drawn: the list holds every user and has been painted since the last one arrived.
  const int paintsAtLast = listFrames.paints;
  waitUntil([&] { return w.lstusers->count() == kChannelUsers + 1 && listFrames.paints > paintsAtLast; });
  QCoreApplication::processEvents();
  f.joinMs = (bench::cpuSeconds() - probe.joinCpu) * 1000.0;
  runEventLoopFor(200);

  measureStreams(server, probe, f, &chatFrames);
  f.historyEntries = w.Bots[1].history().size();

  // The switch: from an empty second bot back to the full first one, until drawn.
  w.lblnb_Click();
  std::vector<double> switches, repaints;
  for (int i = 0; i < kSwitches; ++i) {
    w.mnucb1_Click(2);
    runEventLoopFor(50);
    const int chatBefore = chatFrames.paints, listBefore = listFrames.paints;
    const double cpu = bench::cpuSeconds();
    w.mnucb1_Click(1);
    waitUntil([&] { return chatFrames.paints > chatBefore && listFrames.paints > listBefore; });
    QCoreApplication::processEvents();
    switches.push_back((bench::cpuSeconds() - cpu) * 1000.0);
    runEventLoopFor(50);
    const double before = bench::cpuSeconds();
    w.repaint();
    repaints.push_back((bench::cpuSeconds() - before) * 1000.0);
  }
  f.switchMs = median(switches);
  f.repaintMs = median(repaints);
  return f;
}

void row(const char* what, double window, const char* unit, double baseline, const char* baselineWhat) {
  std::printf("%-52s %10.2f %-3s %10.2f %-3s %7.1fx  %s\n", what, window, unit, baseline, unit,
              baseline > 0 ? window / baseline : 0.0, baselineWhat);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && QByteArray(argv[1]) == "--serve") {
    QCoreApplication app(argc, argv);
    return serve(std::atoi(argv[2]));
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  const Figures c = measureComponent();
  const WindowFigures w = measureWindow();

  std::printf("%-52s %14s %14s %8s  %s\n", "", "window", "baseline", "ratio", "baseline is");
  row("CPU per event, 50 events/s", w.steady.cpuUsPerEvent, "us", c.steady.cpuUsPerEvent, "the bare component");
  row("CPU per event, 2,000 events/s", w.flood.cpuUsPerEvent, "us", c.flood.cpuUsPerEvent, "the bare component");
  row("worst event-loop lateness, 2,000 events/s", w.flood.worstLagMs, "ms", c.flood.worstLagMs, "the bare component");
  row("2,000-user join, CPU first user to drawn", w.joinMs, "ms", c.joinMs, "the bare component");
  row("switch to the bot (2,000 users, full history)", w.switchMs, "ms", w.repaintMs, "a repaint of the window");
  std::printf(
      "\nidle CPU ms/s: window %.2f, component %.2f; events counted: window %llu + %llu, component %llu + %llu\n",
      w.idleCpuMsPerSecond, c.idleCpuMsPerSecond, static_cast<unsigned long long>(w.steady.events),
      static_cast<unsigned long long>(w.flood.events), static_cast<unsigned long long>(c.steady.events),
      static_cast<unsigned long long>(c.flood.events));
  std::printf("chat view frames per second: %.1f at 50 events/s, %.1f at 2,000 events/s; history entries %lld\n",
              w.steady.framesPerSecond, w.flood.framesPerSecond, static_cast<long long>(w.historyEntries));
  return 0;
}
