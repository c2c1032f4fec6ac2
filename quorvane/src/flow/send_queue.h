// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include "flow/send_rule.h"

#include <QByteArray>
#include <QByteArrayList>

#include <optional>

namespace quorvane {

// Chat lines waiting to leave, in order, each when the send rule lets it. The
// owner drives it with one single-shot timer: after appending, and after each
// line handed over, it asks `due` and sets the timer for then; when the timer
// fires it takes the lines that `next` hands over and sends each at once. A
// timer that fires early is handed nothing: it is set again from `due`.
//
// Lines are counted as they will leave: a long line counts once per piece.
// A dropped connection keeps the lines (call `newConnection` when the next one
// starts, since the server has forgotten what was sent); the host's Disconnect
// clears them.
//
// Removals (a kick or ban of one user) wait in a lane of their own that leaves
// first: a removal waits only for the send rule, never behind chat lines. The
// rule counts both lanes together. Each user has at most one removal waiting.
class SendQueue {
public:
  // The most lines that may wait, pieces counted one by one. At the servers'
  // pace (about 4 seconds a line) the last of them leaves some 36 minutes
  // later: a paste any longer is no longer conversation. With chat cut into
  // pieces of at most 160 bytes, a full queue holds under 150 KB (86 KiB for
  // lines of 60 characters). Removals count too, but are never refused: there
  // is at most one per user in the channel.
  static constexpr qsizetype kLimit = 500;
  // The most of them that may be text said on someone else's behalf (appendText):
  // answers and scripts never take the room the owner's own lines need.
  static constexpr qsizetype kTextLimit = 100;

  // Appends a line as the packets it will leave as; returns how many. Refuses
  // the whole line (none when it would take the queue past kLimit).
  std::optional<qsizetype> append(const QByteArray& line);
  // Appends text said on someone else's behalf as the pieces splitChatText
  // makes of it (never a server command); returns how many, or none when they
  // would take the queue past kLimit or its text past kTextLimit. A ticket
  // other than 0 is handed back by `next` with the last piece.
  std::optional<qsizetype> appendText(const QByteArray& text, qint64 ticket = 0);
  // Appends a removal of `user`, one packet; false, and nothing appended, when
  // one for that user is already waiting (names compared case-insensitively,
  // as the server compares them) or the line is empty.
  bool appendRemoval(const QByteArray& user, const QByteArray& line);
  // `user` left the channel: the removal waiting for them is dropped. Returns
  // whether there was one.
  bool dropRemoval(const QByteArray& user);
  // Drops every removal waiting; returns how many there were.
  qsizetype dropRemovals();
  // Lines waiting in both lanes.
  qsizetype waiting() const { return m_lines.size() + m_removals.size(); }
  qsizetype textWaiting() const { return m_textWaiting; }
  qsizetype removalsWaiting() const { return m_removals.size(); }
  bool isEmpty() const { return m_lines.isEmpty() && m_removals.isEmpty(); }
  // Drops every line waiting, removals too; returns how many there were, and
  // adds the tickets of the texts dropped to *tickets.
  qsizetype clear(QList<qint64>* tickets = nullptr);

  // A new connection: the send rule starts afresh; lines waiting stay.
  void newConnection();
  // A chat packet sent without the queue, such as the "/join" after logon:
  // the lines waiting leave after it as after one of their own.
  void recordSent(qint64 now, const QByteArray& text);

  // When the first line waiting (the first removal, if any) may leave: `now`
  // or later; none when empty.
  std::optional<qint64> due(qint64 now) const;
  // The first line waiting (the first removal, if any), taken off the queue and
  // counted as sent at `now`, when it may leave at `now`; none otherwise.
  // *ticket is the text's ticket when this was its last piece, else 0.
  std::optional<QByteArray> next(qint64 now, qint64* ticket = nullptr);

  const SendHistory& history() const { return m_history; }

private:
  struct Removal {
    QByteArray user;
    QByteArray line;
  };
  // The line that leaves next: the first removal, else the first chat line.
  const QByteArray* first() const;

  struct Line {
    QByteArray bytes;
    bool text = false;  // said on someone else's behalf
    qint64 ticket = 0;  // on the last piece of a ticketed text
  };
  QList<Line> m_lines;
  qsizetype m_textWaiting = 0;
  QList<Removal> m_removals;
  SendHistory m_history;
};

}  // namespace quorvane
