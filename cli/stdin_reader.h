// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

namespace cli {

// Reads lines from a file descriptor (standard input) as they arrive, without
// blocking the event loop, a chunk of at most 4 KiB at a time, so that a
// reader that pauses holds no more than that. Line ends ("\n" or "\r\n") are cut off; a last line
// without one still counts.
class StdinReader : public QObject {
  Q_OBJECT
public:
  explicit StdinReader(int fd = 0, QObject* parent = nullptr);
  void stop();
  // Stops reading for now (what was read already is handed on), and goes on.
  void pause();
  void resume();
  bool paused() const { return m_paused; }

signals:
  void lineRead(const QByteArray& line);
  void finished();

private:
  void onReadable();
  void end();

  int m_fd;
  QSocketNotifier m_notifier;
  QByteArray m_pending;
  bool m_ended = false;
  bool m_paused = false;
};

}  // namespace cli
