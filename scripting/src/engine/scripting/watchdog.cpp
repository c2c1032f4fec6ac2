// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/watchdog.h"

#include <QJSEngine>

namespace scripting {

// The thread starts here, in the initializer list; m_thread is the last member declared, so the
// limit, mutex, condition and list already exist when run() first locks them.
Watchdog::Watchdog(std::chrono::milliseconds limit) : m_limit(limit), m_thread([this] { run(); }) {}

Watchdog::~Watchdog() {
  {
    const std::lock_guard lock(m_mutex);
    // Setting the flag under the lock means run() cannot check it and then sleep past it; the
    // notify wakes it at once instead of after up to half the limit.
    m_quit = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

void Watchdog::arm(QJSEngine* engine) {
  const std::lock_guard lock(m_mutex);
  m_watches.push_back({engine, Clock::now()});
}

bool Watchdog::disarm() {
  const std::lock_guard lock(m_mutex);
  if (m_watches.empty()) return false;
  const bool fired = m_watches.back().fired;
  // Only the innermost call is dropped, so the watches of the calls around it keep their own start
  // times.
  m_watches.pop_back();
  return fired;
}

void Watchdog::run() {
  std::unique_lock lock(m_mutex);
  // With a 100 ms limit the thread looks every 50 ms at the latest, so a call armed without a
  // wake-up is seen in time; the 1 ms floor stops a zero limit from spinning.
  const auto look = std::max(m_limit / 2, std::chrono::milliseconds(1));
  while (!m_quit) {
    Clock::time_point next = Clock::now() + look;
    for (Watch& watch : m_watches) {
      if (watch.fired) continue;
      const Clock::time_point deadline = watch.since + m_limit;
      if (Clock::now() >= deadline) {
        watch.engine->setInterrupted(true);
        // Marked so each watch interrupts its engine at most once, and disarm() can report it.
        watch.fired = true;
      } else {
        next = std::min(next, deadline);
      }
    }
    // Releases the lock while it sleeps, so arm() and disarm() can go ahead; an early wake just
    // scans the list again.
    m_wake.wait_until(lock, next);
  }
}

}  // namespace scripting
