#include "console_host.h"

#include "event_printer.h"
#include "exit_codes.h"
#include "input_line.h"

#include <quorvane/event_tap.h>

#include <cstdio>

namespace cli {

ConsoleHost::ConsoleHost(const ConnectionSettings& settings, Options options, QObject* parent)
    : QObject(parent), m_settings(settings), m_options(options), m_input(options.inputFd) {
  printEvents(m_component, m_options.debug,
              [this](const QByteArray& name, const QVariantList& args) { onEvent(name, args); });
  // After the printer: an event's own line comes before what the keeper makes of it.
  if (!m_options.keeper.file.isEmpty()) m_keeper = std::make_unique<ConsoleKeeper>(m_component, m_options.keeper);
  connect(&m_input, &StdinReader::lineRead, this, &ConsoleHost::onLine);
  connect(&m_input, &StdinReader::finished, this, &ConsoleHost::onInputEnded);
  // After the logon, a Battle.net connection that went away without an event
  // must still end the program.
  m_watchdog.setInterval(1000);
  connect(&m_watchdog, &QTimer::timeout, this, &ConsoleHost::checkConnection);
  if (m_options.reconnect) attachReconnector();
}

void ConsoleHost::start() {
  applyTo(m_component, m_settings);
  m_component.setSendQueue(m_options.sendQueue);
  m_component.setKeepAlive(m_options.keepAlive);
  m_component.Disconnect();
  m_component.Connect();
  m_watchdog.start();
}

void ConsoleHost::onEvent(const QByteArray& name, const QVariantList& args) {
  if (name == "SendQueueChanged" && !args.isEmpty()) {
    m_queueWaiting = args.first().toInt();
    if (m_queueWaiting == 0 && m_finishWhenSent) finish(kExitOk);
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
    return;
  }
  if (m_keeper && m_keeper->ownerLine(line)) return;
  const QByteArray note = runInputCommand(m_component, parseInputLine(line));
  if (!note.isEmpty()) std::fprintf(stderr, "quorvane-cli: %s\n", note.constData());
}

void ConsoleHost::onInputEnded() {
  m_inputEnded = true;
  if (m_options.stay) return;
  if (m_watch.state() == LogonWatch::State::LoggedOn && m_waiting.isEmpty()) finishWhenSent();
}

void ConsoleHost::sendWaitingLines() {
  const QByteArrayList lines = std::exchange(m_waiting, {});
  for (const QByteArray& line : lines) onLine(line);
  if (m_inputEnded && !m_options.stay) finishWhenSent();
}

void ConsoleHost::checkConnection() {
  // During the logon the component itself tells how it ended (LogonFailed).
  if (m_watch.state() != LogonWatch::State::LoggedOn || m_component.Connected()) return;
  if (m_reconnector && m_reconnector->Waiting()) return;  // it closed the connection, to come back
  m_watch.onClosedQuietly();
  std::fprintf(stderr, "quorvane-cli: %s\n", m_watch.reason().constData());
  finish(kExitConnectionLost);
}

void ConsoleHost::finishWhenSent() {
  if (m_queueWaiting == 0) {
    finish(kExitOk);
  } else {
    m_finishWhenSent = true;  // lines still wait their turn in the send queue
  }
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
  m_input.stop();
  // At once, even from inside an event: the connections close quietly, so the
  // line that ended the program stays the last one printed.
  m_component.Disconnect();
  QTimer::singleShot(0, this, [this, exitCode] { emit finished(exitCode); });
}

}  // namespace cli
