// SPDX-License-Identifier: GPL-3.0-or-later
// The script runner: runs a host's user scripts in a process of their own, so
// that a script which exhausts its memory or the engine's stack ends only this
// process. It reads the host's frames on standard input and writes its own on
// standard output (runner_protocol.h); it ends when its input does.

#include "scripting/frames.h"
#include "scripting/runner_protocol.h"
#include "scripting/script_runner.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define QUORVANE_RUNNER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVANE_RUNNER_ASAN 1
#endif
#endif

namespace {

void writeAll(const QByteArray& bytes) {
  const char* at = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, at, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    // The host is gone: nothing is left to do.
    if (n <= 0) std::_Exit(0);
    at += n;
    left -= n;
  }
}

// The address space the runner may use, in bytes (0: no limit). An
// AddressSanitizer build reserves terabytes for its shadow memory: there the
// host's watch on the runner's memory is the only bound.
void limitAddressSpace(qint64 bytes) {
#ifndef QUORVANE_RUNNER_ASAN
  if (bytes <= 0) return;
  rlimit limit{rlim_t(bytes), rlim_t(bytes)};
  setrlimit(RLIMIT_AS, &limit);
#else
  (void)bytes;
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __linux__
  // A host that dies takes its runner with it, even one busy in a script.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  std::signal(SIGPIPE, SIG_IGN);
  for (int i = 1; i + 1 < argc; ++i) {
    if (qstrcmp(argv[i], "--address-space") == 0) limitAddressSpace(QByteArray(argv[i + 1]).toLongLong());
  }
  QCoreApplication app(argc, argv);
  scripting::ScriptRunner runner(
      [](const scripting::protocol::FromRunner& message) { writeAll(scripting::protocol::encode(message)); });
  scripting::FrameSplitter input;
  QSocketNotifier readable(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&readable, &QSocketNotifier::activated, [&] {
    char buffer[64 * 1024];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      readable.setEnabled(false);
      QCoreApplication::quit();
      return;
    }
    input.feed(QByteArray(buffer, n));
    while (auto frame = input.next()) {
      if (auto message = scripting::protocol::decodeToRunner(*frame)) runner.handle(*message);
    }
    // A broken stream is not the host's: there is no one to answer.
    if (input.broken()) QCoreApplication::exit(2);
  });
  return QCoreApplication::exec();
}
