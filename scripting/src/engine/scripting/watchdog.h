// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class QJSEngine;

namespace scripting {

// Interrupts a script engine whose call has run longer than the limit, from a
// thread of its own (QJSEngine::setInterrupted is safe from any thread). The
// host arms it around each call into a script; arming costs a lock, no wake-up:
// the thread looks at least twice within each limit. Calls nest (a script's
// message may make the host load another script): each armed call is watched
// on its own clock until it is disarmed, innermost first.
class Watchdog {
public:
  explicit Watchdog(std::chrono::milliseconds limit);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  void arm(QJSEngine* engine);
  // Stops watching the innermost call; true when its engine was interrupted.
  bool disarm();

private:
  void run();

  using Clock = std::chrono::steady_clock;
  struct Watch {
    QJSEngine* engine;
    Clock::time_point since;
    bool fired = false;
  };
  const std::chrono::milliseconds m_limit;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::vector<Watch> m_watches;  // armed calls, outermost first
  bool m_quit = false;
  std::thread m_thread;
};

}  // namespace scripting
