// SPDX-License-Identifier: LGPL-3.0-or-later
#include "logon/bnls_conversation.h"

#include "bnls/bnls_requests.h"
#include "logon/bnls_reply_handlers.h"
#include "logon/local_hashing.h"
#include "logon/password_hash.h"
#include "session/session.h"
#include "wire/byte_functions.h"

namespace quorvane {

namespace {

// The message and the hash bookkeeping as they stand before it is handled.
QByteArray traceText(const Session& s, const QByteArray& message) {
  const LogonState& l = s.logon;
  return "BNLS In: " + HexDump(message) + "\r\nHType=" + QByteArray::number(l.hashMode) +
         "/spass=" + (l.passwordLogon ? "True" : "False") + "/cb=" + QByteArray::number(l.hashStep);
}

}  // namespace

bool onBNLSConnected(Session& s) {
  requestAuthorization(s.buffer, *s.wsBNLS, s.settings.BNLSBotID);
  return s.events.BNLSConnected();
}

bool handleBNLSMessage(Session& s, const QByteArray& message) {
  if (s.events.debuggerListened() && !s.events.Debugger(traceText(s, message))) return false;
  const quint8 id = byteAt(message, 2);
  if (s.settings.LocalHashing && computedLocally(id)) return true;  // never asked for
  switch (id) {
    case 0x0E: return handleAuthorizeReply(s, message);
    case 0x0F: return handleAuthorizeProofReply(s, message);
    case 0x0D: return handleNLSRevisionReply(s, message);
    case 0x1A: return handleVersionCheckReply(s, message);
    case 0x01: return handleKeyHashReply(s, message);
    case 0x0C: return handleKeyHashesReply(s, message);
    case 0x0B: return handleHashReply(s, message);
    case 0x02:
    case 0x03:
    case 0x04: return handleWarcraft3Reply(s, message);
    default: return true;
  }
}

}  // namespace quorvane
