#include <quorvane/quorvane.h>

#include "bnls/bnls_replies.h"
#include "bnls/bnls_requests.h"
#include "chat/logon_packets.h"
#include "chat/session.h"
#include "wire/byte_functions.h"
#include "wire/field_reader.h"

namespace quorvane {

namespace {

constexpr qint32 kVersionCheckFailed = 2;
constexpr qint32 kKeyHashFailed = 1;
constexpr qsizetype kKeyBlockSize = 36;

}  // namespace

// Success: EXE version, EXE checksum, EXE information, cookie, version byte.
// Failure: the cookie alone. A reply with another cookie answers someone else.
void handleVersionCheckReply(Quorvane& q, Session& s, const QByteArray& message) {
  FieldReader r(message, 3);
  if (r.dword() == 0) {
    const qint32 cookie = r.dword();
    if (r.whole() && cookie != kVersionCheckCookie) return;
    emit q.BNLSDataError(kVersionCheckFailed);
    return;
  }
  const qint32 version = r.dword();
  const qint32 checksum = r.dword();
  const QByteArray info = r.string();
  const qint32 cookie = r.dword();
  if (!r.whole()) {  // cut short: nothing trustworthy to send on
    emit q.BNLSDataError(kVersionCheckFailed);
    return;
  }
  if (cookie != kVersionCheckCookie) return;
  s.logon.exeVersion = version;
  s.logon.exeChecksum = checksum;
  s.logon.exeInfo = info;
  requestKeyHashes(s);
}

// Result, client token, key block.
void handleKeyHashReply(Quorvane& q, Session& s, const QByteArray& message) {
  FieldReader r(message, 3);
  const qint32 result = r.dword();
  const qint32 clientToken = r.dword();
  const QByteArray block = r.rest();
  if (result == 0 || !r.whole() || block.size() < kKeyBlockSize) {
    emit q.BNLSDataError(kKeyHashFailed);
    return;
  }
  s.logon.clientToken = clientToken;
  s.logon.keyBlock1 = block;
  sendVersionAndKeyCheck(s);
}

// Cookie, key count, success count, bit mask, then for each key its client
// token and block. Both keys share one client token (the request asked so).
void handleKeyHashesReply(Quorvane& q, Session& s, const QByteArray& message) {
  constexpr qsizetype kFirst = 17, kSecond = 57;
  if (message.size() < kSecond + kKeyBlockSize) {  // a key failed, or the reply is cut short
    emit q.BNLSDataError(kKeyHashFailed);
    return;
  }
  s.logon.clientToken = dwordAt(message, 13);
  s.logon.keyBlock1 = message.mid(kFirst, kKeyBlockSize);
  s.logon.keyBlock2 = message.mid(kSecond, kKeyBlockSize);
  sendVersionAndKeyCheck(s);
}

}  // namespace quorvane
