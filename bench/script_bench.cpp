// A chat event through one user script whose handler only counts, beside the
// same event with no script: received bytes, the component's dispatch, the
// script host's decoding and the call into the engine. Talk packets from a
// busy channel, a thousand a round.

#include "scripting/script_host.h"

#include "stream_socket.h"

#include <quorvane/quorvane.h>

#include "wire/packet_buffer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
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

void TalkThroughOneCountingScript(benchmark::State& state) {
  const QByteArray stream = talkStream();
  QTemporaryDir dir;
  QFile file(dir.filePath("count.js"));
  if (!file.open(QIODevice::WriteOnly)) return state.SkipWithError("no script file");
  file.write(
      "let heard = 0;\non('talk', (bot, user, text) => { heard++; });\n"
      "on('info', (bot, text) => print(heard));\n");
  file.close();
  Bot bot;
  scripting::ScriptHost host({});
  QString counted;
  QObject::connect(&host, &scripting::ScriptHost::message,
                   [&](const scripting::ScriptMessage& m) { counted = m.text; });
  host.addBot(1, bot.q);
  host.load({file.fileName()});
  for (auto _ : state) bot.bnet->feed(stream);
  // The script says how many it heard.
  emit bot.q.ServerInfo("count", false);
  if (counted != QString::number(state.iterations() * kEvents)) state.SkipWithError("events lost");
  state.counters["per_event"] = benchmark::Counter(double(state.iterations() * kEvents),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(TalkWithNoScript);
BENCHMARK(TalkThroughOneCountingScript);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
