// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/logon_packets.h"
#include "bnls/bnls_replies.h"
#include "bnls/bnls_requests.h"
#include "hashing/cdkey_text.h"
#include "logon/bnls_reply_handlers.h"
#include "logon/local_hashing.h"
#include "logon/logon_outcome.h"
#include "logon/logon_replies.h"
#include "session/session.h"
#include "wire/product_codes.h"

#include <quorvane/logon_failure.h>

namespace quorvane {

namespace {

constexpr qint32 kVersionCheckFailed = 2;
constexpr qint32 kKeyHashFailed = 1;

// The keys as the user typed them, normalised: BNLS gets upper case without dashes or blanks.
bool requestKeyHashes(Session& s) {
  if (s.settings.LocalHashing) return sendLocalKeyCheck(s);
  const QByteArray key = normalizeCdKey(s.settings.CDKey);
  if (s.settings.Product != product::LordOfDestruction)
    requestKeyHash(s.buffer, *s.wsBNLS, s.logon.serverToken, key);
  else
    requestKeyHashes(s.buffer, *s.wsBNLS, s.logon.serverToken, key, normalizeCdKey(s.settings.LODKey));
  return true;
}

void keepKeyHashes(Session& s, const KeyHashes& k) {
  s.logon.clientToken = k.clientToken;
  s.logon.keyBlock1 = k.block1;
  if (!k.block2.isEmpty()) s.logon.keyBlock2 = k.block2;
  sendVersionAndKeyCheck(s);
}

// BNLS would not hash the CD-key(s): the logon cannot go on.
bool keyHashRefused(Session& s) {
  const quint32 attempt = s.progress.attempt;
  if (!s.events.BNLSDataError(kKeyHashFailed)) return false;
  const bool two = s.settings.Product == product::LordOfDestruction;
  return failLogon(s, attempt, logon_failure::BNLSCDKey,
                   two ? "The BNLS server refused a CD-key: one of the two cannot be decoded."
                       : "The BNLS server refused the CD-key: it cannot be decoded.");
}

}  // namespace

bool handleVersionCheckReply(Session& s, const QByteArray& message) {
  const VersionCheckResult v = readVersionCheckReply(message);
  switch (v.kind) {
    case VersionCheckResult::NotOurs: return true;
    case VersionCheckResult::Failed: {
      const quint32 attempt = s.progress.attempt;
      if (!s.events.BNLSDataError(kVersionCheckFailed)) return false;
      return failLogon(s, attempt, logon_failure::BNLSVersionCheck,
                       "The BNLS server refused the version check for the product \"" + s.settings.Product + "\".");
    }
    case VersionCheckResult::Passed: break;
  }
  s.progress.bnlsVersionByte = v.versionByte;
  s.logon.exeVersion = v.exeVersion;
  s.logon.exeChecksum = v.exeChecksum;
  s.logon.exeInfo = v.exeInfo;
  return requestKeyHashes(s);
}

bool handleKeyHashReply(Session& s, const QByteArray& message) {
  const std::optional<KeyHashes> k = readKeyHashReply(message);
  if (!k) return keyHashRefused(s);
  keepKeyHashes(s, *k);
  return true;
}

bool handleKeyHashesReply(Session& s, const QByteArray& message) {
  const std::optional<KeyHashes> k = readKeyHashesReply(message);
  if (!k) return keyHashRefused(s);  // a key failed, or the reply is cut short
  keepKeyHashes(s, *k);
  return true;
}

}  // namespace quorvane
