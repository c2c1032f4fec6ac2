// SPDX-License-Identifier: GPL-3.0-or-later
// A chat event through one user script whose handler only counts, beside the
// same event with no script: received bytes, the component's dispatch, the
// script host's decoding, the frame to the script runner and its call into
// the engine. Talk packets from a busy channel, a thousand a round.

#include "scripting/script_host.h"

#include "stream_socket.h"

#include <quorvane/quorvane.h>

#include "wire/packet_buffer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kEvents = 1000;

QByteArray talkStream() {
  quorvane::PacketBuffer buffer;
  StreamSocket out;
  for (int i = 0; i < kEvents; ++i) {
    buffer.InsertDWORDArray({5, 0x10, 120, 0x0100007F, 0, 0});
    buffer.InsertNTString(i % 2 ? "Ladderman" : "Orcish");
    buffer.InsertNTString("anyone up for a game of fastest map possible?");
    buffer.SendPacket(out, 0x0F);
  }
  return out.sent;
}

struct Bot {
  StreamSocket* bnet = nullptr;
  Quorvane q{[this](quorvane::SocketRole role) -> std::unique_ptr<quorvane::Socket> {
    auto s = std::make_unique<StreamSocket>();
    if (role == quorvane::SocketRole::Bnet) bnet = s.get();
    return s;
  }};
  Bot() { q.Connect(); }
};

void TalkWithNoScript(benchmark::State& state) {
  const QByteArray stream = talkStream();
  Bot bot;
  qint64 events = 0;
  QObject::connect(&bot.q, &Quorvane::UserTalk, &bot.q, [&] { ++events; });
  for (auto _ : state) bot.bnet->feed(stream);
  if (events != state.iterations() * kEvents) state.SkipWithError("events lost");
  state.counters["per_event"] =
      benchmark::Counter(double(events), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A script prints at most 20 lines a second: it says its count once a round
// of a hundred streams, which takes longer than a twentieth of a second.
constexpr int kStreamsPerRound = 100;
constexpr qint64 kRound = qint64(kStreamsPerRound) * kEvents;

// One counting script in its runner. The host forwards each event down a
// pipe; the runner calls the script and says when it has counted a round.
struct CountingScript {
  QTemporaryDir dir;
  Bot bot;
  scripting::ScriptHost host{{}};
  qint64 counted = 0;
  bool ready = false;

  bool start() {
    QFile file(dir.filePath("count.js"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write("let heard = 0;\non('talk', () => { if (++heard % " + QByteArray::number(kRound) +
               " === 0) print(heard); });\n");
    file.close();
    QObject::connect(&host, &scripting::ScriptHost::message,
                     [this](const scripting::ScriptMessage& m) { counted = m.text.toLongLong(); });
    QObject::connect(&host, &scripting::ScriptHost::loaded, [this](int count, int) { ready = count == 1; });
    host.addBot(1, bot.q);
    host.load({file.fileName()});
    return waitFor([this] { return ready; });
  }
  template <typename Condition>
  static bool waitFor(Condition condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return condition();
  }
};

// Until the script has counted each round: the host's forwarding, the pipe and
// the runner's call into the engine, on two processes.
void TalkThroughOneScriptUntilCounted(benchmark::State& state) {
  const QByteArray stream = talkStream();
  CountingScript script;
  if (!script.start()) return state.SkipWithError("the script did not load");
  qint64 expected = 0;
  for (auto _ : state) {
    for (int i = 0; i < kStreamsPerRound; ++i) script.bot.bnet->feed(stream);
    expected += kRound;
    if (!script.waitFor([&] { return script.counted == expected; })) return state.SkipWithError("events lost");
  }
  state.counters["per_event"] =
      benchmark::Counter(double(expected), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["runner_peak_MiB"] = double(script.host.runnerPeakMemory()) / (1024 * 1024);
}

// What the host's thread spends: the events handed to the pipe; the runner
// counts them meanwhile, outside the measured time.
void TalkThroughOneScriptHostSide(benchmark::State& state) {
  const QByteArray stream = talkStream();
  CountingScript script;
  if (!script.start()) return state.SkipWithError("the script did not load");
  qint64 expected = 0;
  for (auto _ : state) {
    for (int i = 0; i < kStreamsPerRound; ++i) script.bot.bnet->feed(stream);
    expected += kRound;
    state.PauseTiming();
    const bool counted = script.waitFor([&] { return script.counted == expected; });
    state.ResumeTiming();
    if (!counted) return state.SkipWithError("events lost");
  }
  state.counters["per_event"] =
      benchmark::Counter(double(expected), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(TalkWithNoScript)->UseRealTime();
BENCHMARK(TalkThroughOneScriptUntilCounted)->Iterations(10)->UseRealTime();
BENCHMARK(TalkThroughOneScriptHostSide)->Iterations(10)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
