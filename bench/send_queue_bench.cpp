// SPDX-License-Identifier: GPL-3.0-or-later
// The send queue: memory and time for a paste of 500 lines of 60 characters
// waiting (as many as the queue holds), and for handing them all over on a
// simulated clock. The baseline
// holds the same lines in a bare list and takes them off in order, with no
// splitting and no send rule.

#include "flow/send_queue.h"

#include <benchmark/benchmark.h>

#include <QByteArrayList>

#include <malloc.h>

namespace {

constexpr int Lines = static_cast<int>(quorvane::SendQueue::kLimit);

// Each line its own allocation, as lines typed or pasted by a user are.
QByteArray line(int i) { return QByteArray::number(i).rightJustified(60, 'x'); }

std::size_t heapInUse() { return mallinfo2().uordblks; }

// Heap bytes per waiting line, beyond the queue's own empty state.
template <typename Fill>
double bytesPerLine(Fill fill) {
  const std::size_t before = heapInUse();
  const auto held = fill();
  const std::size_t after = heapInUse();
  benchmark::DoNotOptimize(held);
  return static_cast<double>(after - before) / Lines;
}

void SendQueueWaitingAndDrained(benchmark::State& state) {
  state.counters["bytes_per_line"] = bytesPerLine([] {
    auto queue = std::make_unique<quorvane::SendQueue>();
    for (int i = 0; i < Lines; ++i) queue->append(line(i));
    return queue;
  });
  for (auto _ : state) {
    quorvane::SendQueue queue;
    for (int i = 0; i < Lines; ++i) queue.append(line(i));
    qint64 clock = 0;
    while (const std::optional<qint64> due = queue.due(clock)) {
      clock = *due;
      while (std::optional<QByteArray> next = queue.next(clock)) benchmark::DoNotOptimize(next);
    }
    state.counters["simulated_seconds"] = static_cast<double>(clock) / 1000;
  }
}
BENCHMARK(SendQueueWaitingAndDrained)->Unit(benchmark::kMicrosecond);

void BaselineBareList(benchmark::State& state) {
  state.counters["bytes_per_line"] = bytesPerLine([] {
    auto list = std::make_unique<QByteArrayList>();
    for (int i = 0; i < Lines; ++i) list->append(line(i));
    return list;
  });
  for (auto _ : state) {
    QByteArrayList list;
    for (int i = 0; i < Lines; ++i) list.append(line(i));
    while (!list.isEmpty()) benchmark::DoNotOptimize(list.takeFirst());
  }
}
BENCHMARK(BaselineBareList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
