// SPDX-License-Identifier: LGPL-3.0-or-later
#include "chat/profile_requests.h"

namespace quorvane {

quint32 ProfileRequests::newId(quint32 tick) {
  if (m_lastId && static_cast<qint32>(tick - *m_lastId) <= 0) tick = *m_lastId + 1;
  m_lastId = tick;
  return tick;
}

void ProfileRequests::add(quint32 id, const QList<QByteArray>& names) {
  if (m_waiting.size() >= kMaxWaiting) m_waiting.removeFirst();
  m_waiting.append({id, names});
}

std::optional<QList<QByteArray>> ProfileRequests::take(quint32 id) {
  for (qsizetype i = 0; i < m_waiting.size(); ++i) {
    if (m_waiting[i].id != id) continue;
    QList<QByteArray> names = std::move(m_waiting[i].names);
    m_waiting.removeAt(i);
    return names;
  }
  return std::nullopt;
}

}  // namespace quorvane
