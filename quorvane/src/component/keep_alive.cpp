// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/keep_alive_packet.h"
#include "component/quorvane_private.h"
#include "component/staying_online.h"

#include <algorithm>
#include <limits>

namespace quorvane {

void wireKeepAlive(QuorvanePrivate& d) {
  QuorvanePrivate* p = &d;
  QObject::connect(&d.online.keepAlive, &QTimer::timeout, &d.q, [p] {
    Session& s = p->session;
    // Keep-alives go only while chat is open and the Battle.net socket is connected.
    if (p->online.chatOpen && s.wsBnet->state() == SocketState::Connected) {
      sendKeepAlive(s.buffer, *s.wsBnet);
    } else {
      // Once stopped here, only a later applyKeepAlive starts the timer again.
      p->online.keepAlive.stop();  // the server dropped the connection: nothing to keep alive
    }
  });
}

void applyKeepAlive(QuorvanePrivate& d) {
  QTimer& timer = d.online.keepAlive;
  const qint32 seconds = d.session.settings.KeepAlive;
  if (!d.online.chatOpen || seconds <= 0) {
    timer.stop();
    return;
  }
  // Same conversion as the friend watch: seconds to milliseconds in 64 bits, clamped to the
  // largest int.
  const int interval = static_cast<int>(std::min<qint64>(qint64{seconds} * 1000, std::numeric_limits<int>::max()));
  if (!timer.isActive() || timer.interval() != interval) timer.start(interval);
}

}  // namespace quorvane
