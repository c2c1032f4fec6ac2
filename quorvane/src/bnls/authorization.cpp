#include <quorvane/quorvane.h>

#include "bnls/bnls_replies.h"
#include "bnls/bnls_requests.h"
#include "chat/server_address.h"
#include "chat/session.h"
#include "wire/byte_functions.h"
#include "wire/product_codes.h"

namespace quorvane {

namespace {
constexpr quint16 kBnetPort = 6112;
}

void handleAuthorizeReply(Quorvane& q, Session& s, const QByteArray& message) {
  if (message.size() < 7) return;  // no server code to answer
  sendAuthorizationProof(s, q.BNLSChecksum(s.settings.BNLSBotPassword, dwordAt(message, 3)));
}

// Every answer counts as granted; the Battle.net connection starts now.
void handleAuthorizeProofReply(Quorvane& q, Session& s) {
  if (s.settings.Product == product::Warcraft3) requestNLSRevision(s);
  emit q.BNLSAuthEvent(true);
  s.wsBnet->close();
  s.bnetIn.clear();
  const ServerAddress server = splitServerAddress(s.settings.Server, kBnetPort);
  s.wsBnet->connectTo(server.host, server.port);
  emit q.BnetConnecting();
}

void handleNLSRevisionReply(Quorvane& q, const QByteArray& message) {
  if (dwordAt(message, 3) == 0) emit q.BNLSDataError(3);
}

}  // namespace quorvane
