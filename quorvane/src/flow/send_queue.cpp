// SPDX-License-Identifier: LGPL-3.0-or-later
#include "flow/send_queue.h"

#include "flow/chat_text.h"
#include "flow/line_splitter.h"

namespace quorvane {

std::optional<qsizetype> SendQueue::append(const QByteArray& line) {
  const QByteArrayList pieces = splitForChat(line);
  if (waiting() + pieces.size() > kLimit) return std::nullopt;
  for (const QByteArray& piece : pieces) m_lines.append({piece, false, 0});
  return pieces.size();
}

std::optional<qsizetype> SendQueue::appendText(const QByteArray& text, qint64 ticket) {
  const QByteArrayList pieces = splitChatText(text);
  if (waiting() + pieces.size() > kLimit || m_textWaiting + pieces.size() > kTextLimit) return std::nullopt;
  for (const QByteArray& piece : pieces) m_lines.append({piece, true, 0});
  if (!pieces.isEmpty()) m_lines.last().ticket = ticket;
  m_textWaiting += pieces.size();
  return pieces.size();
}

bool SendQueue::appendRemoval(const QByteArray& user, const QByteArray& line) {
  if (line.isEmpty()) return false;
  for (const Removal& waiting : m_removals)
    if (waiting.user.compare(user, Qt::CaseInsensitive) == 0) return false;
  m_removals.append({user, line});
  return true;
}

bool SendQueue::dropRemoval(const QByteArray& user) {
  for (qsizetype i = 0; i < m_removals.size(); ++i) {
    if (m_removals[i].user.compare(user, Qt::CaseInsensitive) != 0) continue;
    m_removals.removeAt(i);
    return true;
  }
  return false;
}

qsizetype SendQueue::dropRemovals() {
  const qsizetype dropped = m_removals.size();
  m_removals.clear();
  return dropped;
}

qsizetype SendQueue::clear(QList<qint64>* tickets) {
  const qsizetype dropped = waiting();
  if (tickets) {
    for (const Line& line : m_lines)
      if (line.ticket != 0) tickets->append(line.ticket);
  }
  m_lines.clear();
  m_textWaiting = 0;
  m_removals.clear();
  return dropped;
}

void SendQueue::newConnection() { m_history = SendHistory(); }

void SendQueue::recordSent(qint64 now, const QByteArray& text) { m_history.record(now, text); }

const QByteArray* SendQueue::first() const {
  if (!m_removals.isEmpty()) return &m_removals.first().line;
  if (!m_lines.isEmpty()) return &m_lines.first().bytes;
  return nullptr;
}

std::optional<qint64> SendQueue::due(qint64 now) const {
  const QByteArray* line = first();
  if (!line) return std::nullopt;
  return releaseTime(m_history, now, *line);
}

std::optional<QByteArray> SendQueue::next(qint64 now, qint64* ticket) {
  if (ticket) *ticket = 0;
  const QByteArray* leaving = first();
  if (!leaving || releaseTime(m_history, now, *leaving) > now) return std::nullopt;
  QByteArray line;
  if (!m_removals.isEmpty()) {
    line = m_removals.takeFirst().line;
  } else {
    Line taken = m_lines.takeFirst();
    if (taken.text) --m_textWaiting;
    if (ticket) *ticket = taken.ticket;
    line = std::move(taken.bytes);
  }
  m_history.record(now, line);
  return line;
}

}  // namespace quorvane
