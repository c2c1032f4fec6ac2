#pragma once

#include <condition_variable>
#include <chrono>
#include <mutex>
#include <thread>

class QJSEngine;

namespace scripting {

// Interrupts a script engine whose call has run longer than the limit, from a
// thread of its own (QJSEngine::setInterrupted is safe from any thread). The
// host arms it around each call into a script; arming costs a lock, no wake-up:
// the thread looks at least twice within each limit.
class Watchdog {
public:
  explicit Watchdog(std::chrono::milliseconds limit);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void arm(QJSEngine* engine);
  // Stops watching; returns true when the engine was interrupted.
  bool disarm();

private:
  void run();

  using Clock = std::chrono::steady_clock;
  const std::chrono::milliseconds m_limit;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  QJSEngine* m_engine = nullptr;  // while armed
  Clock::time_point m_since;
  bool m_fired = false;
  bool m_quit = false;
  std::thread m_thread;
};

}  // namespace scripting
