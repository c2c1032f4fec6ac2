#include "realm/realm_client.h"

#include <quorvane/quorvane.h>

#include "chat/session.h"

namespace quorvane {

void onRealmConnected(Quorvane& q, Session& s) {
  Q_UNUSED(q);
  Q_UNUSED(s);
}

void handleRealmMessage(Quorvane& q, Session& s, const QByteArray& message) {
  Q_UNUSED(q);
  Q_UNUSED(s);
  Q_UNUSED(message);
}

}  // namespace quorvane
