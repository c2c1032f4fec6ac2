// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scripting/frames.h"
#include "scripting/runner_protocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <deque>
#include <functional>
#include <utility>

namespace scripting {

// One runner program, seen from its host: frames out to its standard input,
// frames in from its standard output, and a watch on it. The host never waits
// for it. A runner that crashes, outgrows its memory, stops answering, falls
// too far behind or sends a broken frame is ended, and `ended` says why, once.
class RunnerProcess : public QObject {
  Q_OBJECT
public:
  struct Limits {
    qint64 memoryBytes = 0;  // resident memory; 0: unwatched
    int stallMs = 5000;      // the longest a ping may go unanswered
  };
  using MessageHandler = std::function<void(const protocol::FromRunner&)>;
  using EndHandler = std::function<void(const QString& why)>;

  RunnerProcess(const QString& program, Limits limits, MessageHandler onMessage, EndHandler onEnded);
  ~RunnerProcess() override;

  void send(const protocol::ToRunner& message);
  // Ends the runner without a word: nothing it says is told any more.
  void forget();
  // The longest a ping may go unanswered from now on (a load of many files takes longer).
  void setStallMs(int ms) { m_limits.stallMs = ms; }
  // The runner's largest resident memory seen, in bytes.
  qint64 peakMemory() const { return m_peakMemory; }
  qint64 pid() const { return m_process.processId(); }
  // How long it has run.
  qint64 age() const { return m_age.elapsed(); }

private:
  void read();
  void watch();
  void end(const QString& why);

  QProcess m_process;
  Limits m_limits;
  MessageHandler m_onMessage;
  EndHandler m_onEnded;
  FrameSplitter m_input;
  QTimer m_watch;
  QElapsedTimer m_age;
  qint64 m_nextPing = 1;
  std::deque<std::pair<qint64, qint64>> m_pings;  // unanswered: serial, age() when sent
  qint64 m_peakMemory = 0;
  int m_ticks = 0;
  bool m_ended = false;
};

}  // namespace scripting
