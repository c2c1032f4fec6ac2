// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_host.h"

#include "event_printer.h"
#include "exit_codes.h"
#include "input_line.h"

#include "keeper/sqlite_users_store.h"

#include <quorvane/event_tap.h>

#include <cstdio>

namespace cli {

namespace {

// Reading pauses at these, far below what the component keeps (its send queue
// takes 500 lines), so that no line read is ever refused for want of room.
// With lines of chat, what waits stays under some 100 KiB.
constexpr qsizetype kLinesAhead = 100;
constexpr qint64 kBytesAhead = 64 * 1024;
constexpr int kPaceMs = 50;

QByteArray linesText(qint64 n) { return QByteArray::number(n) + (n == 1 ? " line" : " lines"); }

}  // namespace

ConsoleHost::ConsoleHost(const ConnectionSettings& settings, Options options, QObject* parent)
    : QObject(parent), m_settings(settings), m_options(options), m_input(options.inputFd) {
  printEvents(m_component, m_options.debug,
              [this](const QByteArray& name, const QVariantList& args) { onEvent(name, args); });
  // After the printer: an event's own line comes before what the keeper makes of it.
  if (!m_options.keeper.file.isEmpty()) m_keeper = std::make_unique<ConsoleKeeper>(m_component, m_options.keeper);
  if (!m_options.scripts.isEmpty()) {
    keeper::UsersStore* store = m_keeper ? m_keeper->store() : nullptr;
    m_scripts =
        std::make_unique<ConsoleScripts>(m_component, m_options.scripts, store ? m_keeper->address() : QString(),
                                         m_keeper ? m_keeper->keeper() : nullptr);
  }
  connect(&m_input, &StdinReader::lineRead, this, &ConsoleHost::onLine);
  connect(&m_input, &StdinReader::finished, this, &ConsoleHost::onInputEnded);
  // After the logon, a Battle.net connection that went away without an event
  // must still end the program.
  m_watchdog.setInterval(1000);
  connect(&m_watchdog, &QTimer::timeout, this, &ConsoleHost::checkConnection);
  m_pace.setInterval(kPaceMs);
  connect(&m_pace, &QTimer::timeout, this, &ConsoleHost::onPaceTick);
  m_pacer.setLogonSpacing(m_options.logonSpacing);
  connect(&m_pacer, &quorvane::LogonPacer::LogonWaiting, this, [](Quorvane*, qint32 seconds) {
    std::fprintf(stderr, "quorvane-cli: waiting %d s for the server's logon spacing\n", seconds);
    std::fflush(stderr);
  });
  if (m_options.reconnect) attachReconnector();
}

void ConsoleHost::start() {
  applyTo(m_component, m_settings);
  m_component.setSendQueue(m_options.sendQueue);
  m_component.setKeepAlive(m_options.keepAlive);
  m_component.Disconnect();
  m_pacer.Connect(&m_component);  // the first logon never waits
  m_watchdog.start();
}

void ConsoleHost::onEvent(const QByteArray& name, const QVariantList& args) {
  if (name == "SendQueueChanged" && !args.isEmpty()) {
    m_queueWaiting = args.first().toInt();
    pace();
  }
  if (name == "SendQueueFull") {
    ++m_refused;
    std::fprintf(stderr, "quorvane-cli: the send queue has no room for the line (%d lines waiting); not sent: %s\n",
                 args.value(1).toInt(), quorvane::escapeBytes(args.value(0).toByteArray()).constData());
  }
  const LogonWatch::State before = m_watch.state();
  m_watch.onEvent(name, args);
  const LogonWatch::State now = m_watch.state();
  if (now == before) return;
  switch (now) {
    case LogonWatch::State::LoggedOn:
      // After the component's own reaction to the logon (it joins the home channel).
      QTimer::singleShot(0, this, &ConsoleHost::sendWaitingLines);
      break;
    case LogonWatch::State::Failed:
      std::fprintf(stderr, "quorvane-cli: the logon failed: %s\n", m_watch.reason().constData());
      finishUnlessRetrying(kExitLogonFailed);
      break;
    case LogonWatch::State::Lost:
      std::fprintf(stderr, "quorvane-cli: the connection ended: %s\n", m_watch.reason().constData());
      finishUnlessRetrying(kExitConnectionLost);
      break;
    case LogonWatch::State::LoggingOn: break;
  }
}

void ConsoleHost::onLine(const QByteArray& line) {
  if (m_finishing) return;
  if (m_watch.state() != LogonWatch::State::LoggedOn || !m_waiting.isEmpty()) {
    m_waiting.append(line);
  } else if (!m_keeper || !m_keeper->ownerLine(line)) {
    const QByteArray note = runInputCommand(m_component, parseInputLine(line));
    if (!note.isEmpty()) std::fprintf(stderr, "quorvane-cli: %s\n", note.constData());
  }
  pace();
}

// Before the logon has finished, input that ends with nothing typed ends the
// program at once; otherwise what was read is given its time to leave.
void ConsoleHost::onInputEnded() {
  m_inputEnded = true;
  if (m_options.stay || m_finishing) return;
  if (m_watch.state() != LogonWatch::State::LoggedOn && m_waiting.isEmpty()) {
    finish(kExitOk);
    return;
  }
  m_draining = true;
  m_stalledSince.start();
  m_last = backlog();
  m_pace.start();
}

void ConsoleHost::sendWaitingLines() {
  const QByteArrayList lines = std::exchange(m_waiting, {});
  for (const QByteArray& line : lines) onLine(line);
}

ConsoleHost::Backlog ConsoleHost::backlog() const {
  return {m_waiting.size(), m_queueWaiting, m_component.UnsentBytes()};
}

// Reading goes on only while what waits to leave is below the bounds; the
// pace timer runs while reading is paused or input has ended.
void ConsoleHost::pace() {
  if (m_finishing) return;
  const Backlog now = backlog();
  const bool full = now.beforeLogon >= kLinesAhead || now.queued >= kLinesAhead || now.unsentBytes >= kBytesAhead;
  if (full && !m_input.paused() && !m_inputEnded) {
    m_input.pause();
    m_stalledSince.start();
    m_last = now;
  } else if (!full && m_input.paused()) {
    m_input.resume();
  }
  if (m_input.paused() || m_draining) {
    if (!m_pace.isActive()) m_pace.start();
  } else {
    m_pace.stop();
  }
}

void ConsoleHost::onPaceTick() {
  if (m_finishing) return;
  const Backlog now = backlog();
  if (m_draining && now.beforeLogon == 0 && now.queued == 0 && now.unsentBytes == 0) {
    if (m_refused == 0) {
      finish(kExitOk);
      return;
    }
    std::fprintf(stderr, "quorvane-cli: %s not sent: the send queue had no room\n", linesText(m_refused).constData());
    finish(kExitNotDelivered);
    return;
  }
  const bool progressed =
      now.beforeLogon < m_last.beforeLogon || now.queued < m_last.queued || now.unsentBytes < m_last.unsentBytes;
  m_last = now;
  // A logon under way is bounded by its own time-out; only once input has
  // ended does waiting for it count as waiting to send.
  const bool waitingToSend = m_draining || m_watch.state() == LogonWatch::State::LoggedOn;
  if (progressed || !waitingToSend) m_stalledSince.start();
  pace();
  if (m_stalledSince.elapsed() >= qint64(m_options.sendTimeout) * 1000)
    giveUpSending("nothing could be sent for " + QByteArray::number(m_options.sendTimeout) + " seconds");
}

void ConsoleHost::leave(const QByteArray& why, int graceSeconds) {
  if (m_finishing) return;
  m_input.stop();
  m_inputEnded = true;
  m_draining = true;
  m_stalledSince.start();
  m_last = backlog();
  QTimer::singleShot(graceSeconds * 1000, this, [this, why, graceSeconds] {
    if (!m_finishing) giveUpSending(why + ", " + QByteArray::number(graceSeconds) + " seconds given");
  });
  onPaceTick();
}

void ConsoleHost::giveUpSending(const QByteArray& why) {
  const Backlog now = backlog();
  QByteArrayList parts;
  if (now.beforeLogon > 0) parts.append(linesText(now.beforeLogon) + " waiting for the logon");
  if (now.queued > 0) parts.append(linesText(now.queued) + " in the send queue");
  if (now.unsentBytes > 0) parts.append(QByteArray::number(now.unsentBytes) + " bytes not taken by the server");
  if (m_refused > 0) parts.append(linesText(m_refused) + " the send queue had no room for");
  if (!m_inputEnded) parts.append("the rest of standard input");
  std::fprintf(stderr, "quorvane-cli: %s; not delivered: %s\n", why.constData(), parts.join(", ").constData());
  finish(kExitNotDelivered);
}

void ConsoleHost::checkConnection() {
  // During the logon the component itself tells how it ended (LogonFailed).
  if (m_watch.state() != LogonWatch::State::LoggedOn || m_component.Connected()) return;
  if (m_reconnector && m_reconnector->Waiting()) return;  // it closed the connection, to come back
  m_watch.onClosedQuietly();
  std::fprintf(stderr, "quorvane-cli: %s\n", m_watch.reason().constData());
  finish(kExitConnectionLost);
}

void ConsoleHost::finishUnlessRetrying(int exitCode) {
  if (!m_reconnector) {
    finish(exitCode);
    return;
  }
  // The helper decides on the events that follow the failure (LogonFailed
  // comes after the event that ended the logon): a try, or giving up.
  QTimer::singleShot(0, this, [this, exitCode] {
    if (!m_reconnector->Waiting()) finish(exitCode);
  });
}

void ConsoleHost::attachReconnector() {
  m_reconnector = new quorvane::Reconnector(&m_component);
  m_reconnector->setLogonPacer(&m_pacer);
  connect(m_reconnector, &quorvane::Reconnector::ReconnectScheduled, this,
          [](qint32 seconds, const QByteArray& reason) {
            printLine(stdout, quorvane::formatEvent("ReconnectScheduled", {seconds, reason}));
          });
  connect(m_reconnector, &quorvane::Reconnector::Reconnecting, this, [this](qint32 attempt) {
    printLine(stdout, quorvane::formatEvent("Reconnecting", {attempt}));
    m_watch = LogonWatch();
  });
  connect(m_reconnector, &quorvane::Reconnector::GaveUp, this,
          [this](const QByteArray& reason, const QByteArray& description) {
            printLine(stdout, quorvane::formatEvent("GaveUp", {reason, description}));
            finish(kExitLogonFailed);
          });
}

void ConsoleHost::finish(int exitCode) {
  if (m_finishing) return;
  m_finishing = true;
  m_watchdog.stop();
  m_pace.stop();
  m_input.stop();
  // At once, even from inside an event: the connections close quietly, so the
  // line that ended the program stays the last one printed.
  m_component.Disconnect();
  QTimer::singleShot(0, this, [this, exitCode] { emit finished(exitCode); });
}

}  // namespace cli
