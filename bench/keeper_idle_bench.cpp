// SPDX-License-Identifier: GPL-3.0-or-later
// What keepers cost while nothing changes: 200 keepers on one users database
// (one connection on its own thread, as Dravel and quorvane-cli hold it), idle
// for a few seconds, measured as the process's CPU time (user and system, the
// database's thread included). The baseline is each keeper looking for changes
// once a second; beside it, the keepers told of changes by the database's
// watch, first with no channel, then each holding the voice of a channel of
// its own with operator status (a renewal written every six seconds).

#include "keeper/keeper.h"
#include "keeper/sqlite_users_store.h"
#include "keeper/threaded_store_access.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {

constexpr int kIdleMs = 6000;

enum class Mode { PollEachSecond, Watch, WatchWithVoices };

double CpuSeconds(bool systemOnly) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const double system = double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) / 1e6;
  const double user = double(u.ru_utime.tv_sec) + double(u.ru_utime.tv_usec) / 1e6;
  return systemOnly ? system : system + user;
}

void RunEventLoopFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void Idle(benchmark::State& state, Mode mode) {
  const int keepers = int(state.range(0));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("users.db"));
  QString error;
  {
    auto seed = keeper::SqliteUsersStore::Open(path, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    if (!seed || !seed->PutEntry({"Spam*", 0, false, true, {}, {}, 0}, &error))
      return state.SkipWithError(error.toUtf8().constData());
  }
  keeper::ThreadedStoreAccess access(path, keeper::SqliteUsersStore::OpenMode::ExistingOnly);
  std::vector<std::unique_ptr<keeper::StoreAccess>> shares;
  std::vector<std::unique_ptr<keeper::Keeper>> bots;
  int loaded = 0;
  for (int i = 0; i < keepers; ++i) {
    shares.push_back(access.Share());
    bots.push_back(std::make_unique<keeper::Keeper>(*shares.back(), keeper::KeeperConfig{},
                                                    [] { return QDateTime::currentMSecsSinceEpoch(); }));
    bots.back()->Load([&](bool ok, const QString&) { loaded += ok; });
  }
  QElapsedTimer waited;
  waited.start();
  while (loaded < keepers && waited.elapsed() < 60000) RunEventLoopFor(10);
  if (loaded < keepers) return state.SkipWithError("the keepers did not load");
  std::vector<std::unique_ptr<QTimer>> timers;
  const auto every = [&](int ms, std::function<void()> tick) {
    timers.push_back(std::make_unique<QTimer>());
    QObject::connect(timers.back().get(), &QTimer::timeout, tick);
    timers.back()->start(ms);
  };
  if (mode == Mode::PollEachSecond) {
    for (auto& k : bots) every(1000, [k = k.get()] { k->Refresh(); });
  } else {
    access.WatchChanges([&] {
      for (auto& k : bots) k->Refresh();
    });
  }
  if (mode == Mode::WatchWithVoices) {
    for (int i = 0; i < keepers; ++i) {
      keeper::Keeper& k = *bots[i];
      k.SetServer("127.0.0.1:6112");
      k.LoggedOnAs("Keeper#" + QByteArray::number(i));
      k.JoinedChannel("Room " + QByteArray::number(i));
      k.UserInChannel("Keeper#" + QByteArray::number(i), keeper::Keeper::kOperatorFlag);
      every(keeper::Keeper::kHeartbeatMs, [&k] { k.Heartbeat(); });
    }
  }
  RunEventLoopFor(1000);  // the first claims and looks settle
  for (auto _ : state) {
    const double cpu = CpuSeconds(false), system = CpuSeconds(true);
    RunEventLoopFor(kIdleMs);
    state.counters["cpu_ms_per_s"] = (CpuSeconds(false) - cpu) * 1000 / (kIdleMs / 1000.0);
    state.counters["sys_ms_per_s"] = (CpuSeconds(true) - system) * 1000 / (kIdleMs / 1000.0);
  }
  timers.clear();
  bots.clear();
  shares.clear();
}

void BaselinePollEachKeeperEachSecond(benchmark::State& state) { Idle(state, Mode::PollEachSecond); }
void WatchedNoChannel(benchmark::State& state) { Idle(state, Mode::Watch); }
void WatchedEachHoldingAVoice(benchmark::State& state) { Idle(state, Mode::WatchWithVoices); }

BENCHMARK(BaselinePollEachKeeperEachSecond)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WatchedNoChannel)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WatchedEachHoldingAVoice)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
