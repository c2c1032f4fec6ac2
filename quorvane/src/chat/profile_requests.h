// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace quorvane {

// Profile key requests (packet 0x26) waiting for their answers, in the order
// sent, each under a request ID of its own. The server echoes the ID in its
// answer, so an answer goes to the request that asked for it, never to a later
// one; an answer with an ID no request waits under is not ours to read.
class ProfileRequests {
public:
  // Requests waiting at most; a server that answers none cannot make the list
  // grow without end: the oldest goes first.
  static constexpr qsizetype kMaxWaiting = 64;

  // The ID for a new request: the tick count, as it has always been, unless
  // the last request already had that tick or a later one (two requests within
  // one millisecond), then the one after it. IDs rise, wrapping at 32 bits.
  quint32 newId(quint32 tick);
  void add(quint32 id, const QList<QByteArray>& names);
  // The names of the request waiting under `id`, taken off the list; none when
  // no request waits under it.
  std::optional<QList<QByteArray>> take(quint32 id);
  void clear() { m_waiting.clear(); }
  qsizetype waiting() const { return m_waiting.size(); }

private:
  struct Request {
    quint32 id;
    QList<QByteArray> names;
  };
  QList<Request> m_waiting;
  std::optional<quint32> m_lastId;
};

}  // namespace quorvane
