#include "chat/profile_keys.h"

#include <quorvane/quorvane.h>

#include "chat/session.h"

namespace quorvane {

void handleProfileReply(Quorvane& q, Session& s, const QByteArray& frame) {
  Q_UNUSED(q);
  Q_UNUSED(s);
  Q_UNUSED(frame);
}

}  // namespace quorvane
