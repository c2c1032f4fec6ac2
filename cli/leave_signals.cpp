// SPDX-License-Identifier: GPL-3.0-or-later
#include "leave_signals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace cli {

namespace {

int g_writeEnd = -1;

void onSignal(int number) {
  const int savedErrno = errno;
  if (number != SIGHUP) {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
  }
  const unsigned char byte = static_cast<unsigned char>(number);
  // A full pipe already holds a request: dropping this one loses nothing.
  [[maybe_unused]] const ssize_t written = write(g_writeEnd, &byte, 1);
  errno = savedErrno;
}

bool setHandler(int number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(number, &action, nullptr) == 0;
}

}  // namespace

LeaveSignals::LeaveSignals(QObject* parent) : QObject(parent) {
  if (g_writeEnd != -1 || pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_writeEnd = m_pipe[1];
  m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &LeaveSignals::onReadable);
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) setHandler(number, onSignal);
}

LeaveSignals::~LeaveSignals() {
  if (!m_notifier) return;
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) setHandler(number, SIG_DFL);
  g_writeEnd = -1;
  close(m_pipe[0]);
  close(m_pipe[1]);
}

void LeaveSignals::onReadable() {
  unsigned char bytes[16];
  const ssize_t n = read(m_pipe[0], bytes, sizeof bytes);
  for (ssize_t i = 0; i < n; ++i) {
    if (bytes[i] == SIGHUP)
      emit hangupIgnored();
    else
      emit leaveRequested(bytes[i]);
  }
}

}  // namespace cli
