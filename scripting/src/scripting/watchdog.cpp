#include "scripting/watchdog.h"

#include <QJSEngine>

namespace scripting {

Watchdog::Watchdog(std::chrono::milliseconds limit) : m_limit(limit), m_thread([this] { run(); }) {}

Watchdog::~Watchdog() {
  {
    const std::lock_guard lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

void Watchdog::arm(QJSEngine* engine) {
  const std::lock_guard lock(m_mutex);
  m_engine = engine;
  m_since = Clock::now();
  m_fired = false;
}

bool Watchdog::disarm() {
  const std::lock_guard lock(m_mutex);
  m_engine = nullptr;
  return m_fired;
}

void Watchdog::run() {
  std::unique_lock lock(m_mutex);
  const auto look = std::max(m_limit / 2, std::chrono::milliseconds(1));
  while (!m_quit) {
    if (!m_engine) {
      m_wake.wait_for(lock, look);
      continue;
    }
    const Clock::time_point deadline = m_since + m_limit;
    if (Clock::now() < deadline) {
      m_wake.wait_until(lock, deadline);
      continue;
    }
    m_engine->setInterrupted(true);
    m_fired = true;
    m_engine = nullptr;
  }
}

}  // namespace scripting
