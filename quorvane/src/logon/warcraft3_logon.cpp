// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnls/bnls_requests.h"
#include "logon/enter_chat.h"
#include "logon/local_hashing.h"
#include "logon/logon_outcome.h"
#include "logon/logon_replies.h"
#include "logon/refusal_texts.h"
#include "logon/warcraft3_requests.h"
#include "session/session.h"
#include "wire/byte_functions.h"

#include <quorvane/logon_failure.h>

namespace quorvane {

void requestLogonChallenge(Session& s) {
  if (s.settings.LocalHashing) return sendLocalLogonChallenge(s);
  requestWithAccountAndPassword(s.buffer, *s.wsBNLS, 0x02, s.settings.Username, s.settings.Password);
}

bool requestLogonProof(Session& s, const QByteArray& serverValues) {
  if (s.settings.LocalHashing) return sendLocalLogonProof(s, serverValues);
  requestLogonProof(s.buffer, *s.wsBNLS, serverValues);
  return true;
}

void requestAccountCreation(Session& s) {
  if (s.settings.LocalHashing) return sendLocalAccountCreation(s);
  requestWithAccountAndPassword(s.buffer, *s.wsBNLS, 0x04, s.settings.Username, s.settings.Password);
}

// Status, then the 64 bytes of salt and server key that BNLS turns into the proof.
bool handleWarcraft3Logon(Session& s, const QByteArray& frame) {
  if (frame.size() < 8) return failOnUnexpectedReply(s, shortReply(0x53, frame.size(), "its status"));
  switch (byteAt(frame, 4)) {
    case 0:
      if (frame.size() < 8 + 64)  // the proof would be computed from garbage
        return failOnUnexpectedReply(s, "The chat server accepted the logon challenge (packet 0x53) but sent " +
                                            QByteArray::number(frame.size() - 8) +
                                            " of the 64 bytes of salt and server key; the connections were closed.");
      return requestLogonProof(s, frame.mid(8, 64));
    case 1:
      if (s.logon.creationAttempted)  // one creation per component
        return failLogon(s, s.progress.attempt, logon_failure::AccountMissing,
                         "The account \"" + s.settings.Username + "\" does not exist, and it was not created.");
      requestAccountCreation(s);
      s.logon.creationAttempted = true;
      return true;
    default: {
      const quint32 attempt = s.progress.attempt;
      if (!s.events.LogonEvent(1)) return false;
      return failLogon(s, attempt, logon_failure::WrongPassword,
                       warcraft3LogonRefusal(s.settings.Username, static_cast<quint32>(dwordAt(frame, 4))));
    }
  }
}

// Status 0: created, log on again. Any other: the name was refused.
bool handleWarcraft3Creation(Session& s, const QByteArray& frame) {
  if (frame.size() < 8) return failOnUnexpectedReply(s, shortReply(0x52, frame.size(), "its status"));
  if (wordAt(frame, 4) != 0)
    return failLogon(s, s.progress.attempt, logon_failure::AccountCreationFailed,
                     warcraft3CreationRefusal(s.settings.Username, static_cast<quint32>(dwordAt(frame, 4))));
  requestLogonChallenge(s);
  return true;
}

// Status 0x0E is a logon as well: the account only lacks an e-mail address.
// With local hashing the server must prove it holds the account (M2) first.
bool handleWarcraft3Proof(Session& s, const QByteArray& frame) {
  if (frame.size() < 8) return failOnUnexpectedReply(s, shortReply(0x54, frame.size(), "its status"));
  switch (wordAt(frame, 4)) {
    case 0x00:
    case 0x0E:
      if (s.settings.LocalHashing && !serverProvedAccount(s, frame))
        return refuseUnprovenServer(s, "The chat server accepted the logon of the account \"" + s.settings.Username +
                                           "\" without proving that it holds the account (packet 0x54 carries a " +
                                           "wrong proof); the connections were closed.");
      logonNeedsNoMoreBNLS(s);
      if (!s.events.LogonEvent(2)) return false;
      enterChat(s);
      return true;
    case 0x02: {
      const quint32 attempt = s.progress.attempt;
      if (!s.events.LogonEvent(1)) return false;
      return failLogon(s, attempt, logon_failure::WrongPassword,
                       "The chat server refused the password of the account \"" + s.settings.Username + "\".");
    }
    default: {
      // Some servers explain a refusal in the text after the proof.
      const QByteArray text = stringAt(frame, 28);
      QByteArray why =
          unknownReplyValue("the logon proof (packet 0x54)", "status", static_cast<quint32>(dwordAt(frame, 4)), 2);
      if (!text.isEmpty()) why += " The server adds \"" + text + "\".";
      return failOnUnexpectedReply(s, why);
    }
  }
}

}  // namespace quorvane
