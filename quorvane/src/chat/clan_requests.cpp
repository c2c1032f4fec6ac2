// SPDX-License-Identifier: LGPL-3.0-or-later
#include "chat/clan_requests.h"

namespace quorvane {

quint32 ClanRequests::newCookie() {
  if (++m_last == 0) m_last = 1;
  return m_last;
}

void ClanRequests::add(const Request& request) {
  if (m_requests.size() >= kMaxWaiting) m_requests.removeFirst();
  m_requests.append(request);
}

std::optional<ClanRequests::Request> ClanRequests::take(quint32 cookie, quint8 packet) {
  for (qsizetype i = 0; i < m_requests.size(); ++i) {
    if (m_requests[i].cookie != cookie || m_requests[i].packet != packet) continue;
    return m_requests.takeAt(i);
  }
  return std::nullopt;
}

void ClanRequests::addInvitation(const Invitation& invitation) {
  if (m_invitations.size() >= kMaxWaiting) m_invitations.removeFirst();
  m_invitations.append(invitation);
}

std::optional<ClanRequests::Invitation> ClanRequests::takeInvitation(quint32 cookie) {
  for (qsizetype i = 0; i < m_invitations.size(); ++i)
    if (m_invitations[i].cookie == cookie) return m_invitations.takeAt(i);
  return std::nullopt;
}

void ClanRequests::clear() {
  m_requests.clear();
  m_invitations.clear();
}

}  // namespace quorvane
