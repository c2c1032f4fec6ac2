#include "flow/send_queue.h"

#include "flow/line_splitter.h"

namespace quorvane {

std::optional<qsizetype> SendQueue::append(const QByteArray& line) {
  const QByteArrayList pieces = splitForChat(line);
  if (waiting() + pieces.size() > kLimit) return std::nullopt;
  m_lines.append(pieces);
  return pieces.size();
}

qsizetype SendQueue::clear() {
  const qsizetype dropped = m_lines.size();
  m_lines.clear();
  return dropped;
}

void SendQueue::newConnection() { m_history = SendHistory(); }

void SendQueue::recordSent(qint64 now, const QByteArray& text) { m_history.record(now, text); }

std::optional<qint64> SendQueue::due(qint64 now) const {
  if (m_lines.isEmpty()) return std::nullopt;
  return releaseTime(m_history, now, m_lines.first());
}

std::optional<QByteArray> SendQueue::next(qint64 now) {
  if (m_lines.isEmpty() || releaseTime(m_history, now, m_lines.first()) > now) return std::nullopt;
  QByteArray line = m_lines.takeFirst();
  m_history.record(now, line);
  return line;
}

}  // namespace quorvane
