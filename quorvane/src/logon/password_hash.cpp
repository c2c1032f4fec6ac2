// SPDX-License-Identifier: LGPL-3.0-or-later
#include "logon/password_hash.h"

#include "bnet/account_packets.h"
#include "bnls/bnls_replies.h"
#include "bnls/bnls_requests.h"
#include "logon/local_hashing.h"
#include "session/session.h"
#include "wire/packet_buffer.h"

namespace quorvane {

namespace {

void requestHash(Session& s, const QByteArray& data, qint32 flags = 0) {
  requestHash(s.buffer, *s.wsBNLS, data, flags);
}

void requestDoubleHash(Session& s) {
  const LogonState& l = s.logon;
  requestHash(s, PacketBuffer::MakeDWORD(l.clientToken) + PacketBuffer::MakeDWORD(l.serverToken) + l.firstHash, 1);
}

}  // namespace

void startPasswordHash(Session& s, qint32 mode, const QByteArray& password, bool passwordLogon) {
  s.logon.hashMode = mode;
  s.logon.hashStep = 0;
  s.logon.passwordLogon = passwordLogon;
  if (s.settings.LocalHashing)
    sendLocalPasswordHashes(s, password);
  else
    requestHash(s, password);
}

bool handleHashReply(Session& s, const QByteArray& message) {
  // A reply without a whole hash would only send garbage on: it is not a step.
  const std::optional<QByteArray> reply = readHashReply(message);
  if (!reply) return true;
  const QByteArray& hash = *reply;
  LogonState& l = s.logon;
  const Settings& set = s.settings;
  switch (l.hashMode) {
    case HashLogon:
      ++l.hashStep;
      if (l.hashStep == 1) {
        l.firstHash = hash;
        requestDoubleHash(s);
      } else if (l.hashStep == 2) {
        if (l.passwordLogon) {
          sendAccountLogon(s.buffer, *s.wsBnet, l.clientToken, l.serverToken, hash, set.Username);
          l.passwordLogon = false;
        } else {
          sendRealmLogon(s.buffer, *s.wsBnet, l.clientToken, hash, set.Realm);
        }
        l.hashStep = 0;
      }
      break;
    case HashCreation: sendAccountCreation(s.buffer, *s.wsBnet, hash, set.Username); break;
    case HashChange:
      ++l.hashStep;
      if (l.hashStep == 1) {
        l.firstHash = hash;
        requestDoubleHash(s);
      } else if (l.hashStep == 2) {
        l.oldPasswordHash = hash;
        requestHash(s, set.NewPassword);
      } else if (l.hashStep == 3) {
        sendPasswordChange(s.buffer, *s.wsBnet, l.clientToken, l.serverToken, l.oldPasswordHash, hash, set.Username);
      }
      break;
    default: break;
  }
  return true;
}

}  // namespace quorvane
