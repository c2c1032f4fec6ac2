// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace quorvane {

// Clan requests waiting for their answers, each under a cookie of its own
// that the server echoes: an answer goes to the request it names, whatever
// the order, and an answer under a cookie nobody waits under is nobody's.
// Invitations received wait here too, under the server's cookie, until the
// host answers them.
class ClanRequests {
public:
  // At most this many of each wait; the oldest goes first.
  static constexpr qsizetype kMaxWaiting = 64;

  struct Request {
    quint32 cookie = 0;
    quint8 packet = 0;   // the request's packet ID, which its answer has too
    QByteArray subject;  // whom or what it was about, for the event
  };
  struct Invitation {
    quint32 cookie = 0;
    quint8 packet = 0;  // 0x79 to join, 0x72 to found a clan
    quint32 tag = 0;
    QByteArray inviter;
  };

  // The cookie for a new request: 1, 2, 3, ... wrapping past zero.
  quint32 newCookie();
  void add(const Request& request);
  // The request waiting under `cookie` for an answer of `packet`, taken off
  // the list; none when no such request waits.
  std::optional<Request> take(quint32 cookie, quint8 packet);

  void addInvitation(const Invitation& invitation);
  std::optional<Invitation> takeInvitation(quint32 cookie);

  void clear();
  qsizetype waiting() const { return m_requests.size(); }

private:
  QList<Request> m_requests;
  QList<Invitation> m_invitations;
  quint32 m_last = 0;
};

}  // namespace quorvane
