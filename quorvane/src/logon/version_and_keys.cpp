#include "bnet/logon_packets.h"
#include "bnls/bnls_replies.h"
#include "bnls/bnls_requests.h"
#include "hashing/cdkey_text.h"
#include "logon/bnls_reply_handlers.h"
#include "logon/local_hashing.h"
#include "logon/logon_replies.h"
#include "session/session.h"
#include "wire/product_codes.h"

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

}  // namespace

bool handleVersionCheckReply(Session& s, const QByteArray& message) {
  const VersionCheckResult v = readVersionCheckReply(message);
  switch (v.kind) {
    case VersionCheckResult::NotOurs: return true;
    case VersionCheckResult::Failed: return s.events.BNLSDataError(kVersionCheckFailed);
    case VersionCheckResult::Passed: break;
  }
  s.logon.exeVersion = v.exeVersion;
  s.logon.exeChecksum = v.exeChecksum;
  s.logon.exeInfo = v.exeInfo;
  return requestKeyHashes(s);
}

bool handleKeyHashReply(Session& s, const QByteArray& message) {
  const std::optional<KeyHashes> k = readKeyHashReply(message);
  if (!k) return s.events.BNLSDataError(kKeyHashFailed);
  keepKeyHashes(s, *k);
  return true;
}

bool handleKeyHashesReply(Session& s, const QByteArray& message) {
  const std::optional<KeyHashes> k = readKeyHashesReply(message);
  if (!k) return s.events.BNLSDataError(kKeyHashFailed);  // a key failed, or the reply is cut short
  keepKeyHashes(s, *k);
  return true;
}

}  // namespace quorvane
