#include <quorvane/quorvane.h>

#include "bnls/bnls_requests.h"
#include "chat/enter_chat.h"
#include "chat/logon_replies.h"
#include "chat/session.h"
#include "wire/byte_functions.h"

namespace quorvane {

// Status, then the 64 bytes of salt and server key that BNLS turns into the proof.
void handleWarcraft3Logon(Quorvane& q, Session& s, const QByteArray& frame) {
  if (frame.size() < 8) return;  // no status
  switch (byteAt(frame, 4)) {
    case 0:
      if (frame.size() < 8 + 64) return;  // the proof would be computed from garbage
      requestLogonProof(s, frame.mid(8, 64));
      break;
    case 1:
      if (s.logon.creationAttempted) break;
      requestAccountCreation(s);
      s.logon.creationAttempted = true;
      break;
    default:
      emit q.LogonEvent(1);
      break;
  }
}

void handleWarcraft3Creation(Session& s, const QByteArray& frame) {
  if (frame.size() < 8) return;  // no status
  if (wordAt(frame, 4) == 0) requestLogonChallenge(s);
}

// Status 0x0E is a logon as well: the account only lacks an e-mail address.
void handleWarcraft3Proof(Quorvane& q, Session& s, const QByteArray& frame) {
  if (frame.size() < 8) return;  // no status
  switch (wordAt(frame, 4)) {
    case 0x00:
    case 0x0E:
      emit q.LogonEvent(2);
      enterChat(s);
      break;
    case 0x02:
      emit q.LogonEvent(1);
      break;
    default:
      break;
  }
}

}  // namespace quorvane
