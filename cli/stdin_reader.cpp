// SPDX-License-Identifier: GPL-3.0-or-later
#include "stdin_reader.h"

#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace cli {

StdinReader::StdinReader(int fd, QObject* parent) : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read) {
  connect(&m_notifier, &QSocketNotifier::activated, this, &StdinReader::onReadable);
  // A closed standard input is an input that has already ended.
  if (::fcntl(fd, F_GETFD) == -1) {
    m_notifier.setEnabled(false);
    QTimer::singleShot(0, this, &StdinReader::end);
  }
}

void StdinReader::stop() {
  m_ended = true;
  m_paused = false;
  m_notifier.setEnabled(false);
}

void StdinReader::pause() {
  m_paused = true;
  m_notifier.setEnabled(false);
}

void StdinReader::resume() {
  m_paused = false;
  if (!m_ended) m_notifier.setEnabled(true);
}

void StdinReader::onReadable() {
  char chunk[4096];
  const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    end();
    return;
  }
  m_pending.append(chunk, n);
  qsizetype nl;
  while (!m_ended && (nl = m_pending.indexOf('\n')) >= 0) {
    QByteArray line = m_pending.left(nl);
    m_pending.remove(0, nl + 1);
    if (line.endsWith('\r')) line.chop(1);
    emit lineRead(line);
  }
}

void StdinReader::end() {
  if (m_ended) return;
  stop();
  if (m_pending.endsWith('\r')) m_pending.chop(1);
  if (!m_pending.isEmpty()) emit lineRead(std::exchange(m_pending, {}));
  emit finished();
}

}  // namespace cli
