// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/runner_process.h"

#include <QFile>
#include <QPointer>

#include <unistd.h>

namespace scripting {

namespace {

// A watch tick every 100 ms, and a ping every 10th tick: once a second.
constexpr int kWatchMs = 100;
constexpr int kPingEveryTicks = 10;
// What the host holds for a runner that does not read: beyond it, it is ended.
constexpr qint64 kMaxBacklog = 16 * 1024 * 1024;

// The second field of statm is resident pages: 1200 pages of 4096 bytes is 4915200 bytes. An
// unreadable file gives 0, which never exceeds a limit.
qint64 residentBytes(qint64 pid) {
  QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Integer division rounds down: 1.5 MiB is shown as "1".
QString mebibytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)); }

}  // namespace

RunnerProcess::RunnerProcess(const QString& program, Limits limits, MessageHandler onMessage, EndHandler onEnded)
    : m_limits(limits), m_onMessage(std::move(onMessage)), m_onEnded(std::move(onEnded)) {
  // What the runner writes on standard error is its own (a sanitizer's report of a crash).
  if (qEnvironmentVariableIsEmpty("QUORVANE_RUNNER_STDERR"))
    m_process.setStandardErrorFile(QProcess::nullDevice());
  else
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  connect(&m_process, &QProcess::readyReadStandardOutput, this, &RunnerProcess::read);
  connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    end(status == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("ended (exit code %1)").arg(code));
  });
  connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) end(QStringLiteral("cannot be started: ") + m_process.errorString());
  });
  // Its address space is bounded by the runner itself, well above what it may keep resident.
  const QStringList arguments =
      m_limits.memoryBytes > 0
          ? QStringList{QStringLiteral("--address-space"), QString::number(m_limits.memoryBytes * 4 + (1LL << 30))}
          : QStringList{};
  m_watch.setInterval(kWatchMs);
  connect(&m_watch, &QTimer::timeout, this, &RunnerProcess::watch);
  // The age clock starts before the process, so ping times and lifetime count from the launch.
  m_age.start();
  // A 256 MiB limit passes --address-space 2147483648, which is 4 × 256 MiB + 1 GiB.
  m_process.start(program, arguments);
  m_watch.start();
}

RunnerProcess::~RunnerProcess() {
  // Marking it ended and disconnecting first means the kill here triggers no end() and no
  // handlers; the wait is at most one second.
  m_ended = true;
  m_process.disconnect(this);
  if (m_process.state() != QProcess::NotRunning) {
    m_process.kill();
    m_process.waitForFinished(1000);
  }
}

void RunnerProcess::send(const protocol::ToRunner& message) {
  if (m_ended) return;
  m_process.write(protocol::encode(message));
  // bytesToWrite is what QProcess still holds unwritten; past 16 MiB the runner is ended.
  if (m_process.bytesToWrite() > kMaxBacklog) end(QStringLiteral("fell too far behind the bots' events"));
}

void RunnerProcess::forget() {
  // Handlers are cleared so nothing more is told, even from a read already under way.
  m_onMessage = nullptr;
  m_onEnded = nullptr;
  m_ended = true;
  m_watch.stop();
  m_process.disconnect(this);
  if (m_process.state() != QProcess::NotRunning) m_process.kill();
}

void RunnerProcess::read() {
  // A message handler may destroy this object; the QPointer shows that before any member is
  // touched again.
  const QPointer<RunnerProcess> alive = this;
  m_input.feed(m_process.readAllStandardOutput());
  // Stops at once if a handler ended the runner.
  while (!m_ended) {
    const std::optional<QByteArray> frame = m_input.next();
    if (!frame) break;
    const std::optional<protocol::FromRunner> message = protocol::decodeFromRunner(*frame);
    if (!message) return end(QStringLiteral("sent a message that cannot be read"));
    if (const auto* pong = std::get_if<protocol::Pong>(&*message)) {
      while (!m_pings.empty() && m_pings.front().first <= pong->serial) m_pings.pop_front();
      continue;
    }
    if (m_onMessage) m_onMessage(*message);
    // The host may have let this runner go from its message.
    if (!alive) return;
  }
  // Checked after the complete frames are used, when the splitter reports its input broken.
  if (m_input.broken()) end(QStringLiteral("sent a message that cannot be read"));
}

void RunnerProcess::watch() {
  if (m_ended || m_process.state() != QProcess::Running) return;
  const qint64 resident = residentBytes(m_process.processId());
  m_peakMemory = std::max(m_peakMemory, resident);
  if (m_limits.memoryBytes > 0 && resident > m_limits.memoryBytes) {
    return end(QStringLiteral("used more than %1 MiB of memory").arg(mebibytes(m_limits.memoryBytes)));
  }
  // Measured from the oldest unanswered ping: one sent at 12000 ms with a 5000 ms stall limit ends
  // the runner on the first tick after 17000 ms.
  if (!m_pings.empty() && age() - m_pings.front().second > m_limits.stallMs) {
    return end(QStringLiteral("stopped answering for %1 s").arg(m_limits.stallMs / 1000.0));
  }
  if (++m_ticks % kPingEveryTicks == 0) {
    // The ping is recorded before sending, because send may end the runner on backlog.
    m_pings.emplace_back(m_nextPing, age());
    send(protocol::Ping{m_nextPing++});
  }
}

void RunnerProcess::end(const QString& why) {
  // The reason is told only once, whichever check comes first.
  if (m_ended) return;
  m_ended = true;
  m_watch.stop();
  m_process.disconnect(this);
  if (m_process.state() != QProcess::NotRunning) m_process.kill();
  // The handler is called last, after the timer and the process are stopped, because it may let
  // this object go.
  if (m_onEnded) m_onEnded(why);
}

}  // namespace scripting
