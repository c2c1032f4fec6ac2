// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/auth_replies.h"
#include "bnet/logon_packets.h"
#include "bnls/bnls_requests.h"
#include "logon/end_logon.h"
#include "logon/local_hashing.h"
#include "logon/logon_outcome.h"
#include "logon/logon_replies.h"
#include "logon/refusal_texts.h"
#include "session/session.h"
#include "wire/byte_functions.h"
#include "wire/product_codes.h"

namespace quorvane {

namespace {

enum Verdict : qint32 { Passed = 0, InvalidVersion = 1, OldVersion = 3 };

// The table's version byte, unless the chat server refused it for this
// product and took the one BNLS named.
qint32 versionByte(const Session& s) {
  const LogonProgress& p = s.progress;
  if (!p.versionByteProduct.isEmpty() && p.versionByteProduct == s.settings.Product) return p.versionByte;
  return getverbyte(s.settings.Product);
}

// A version refused while BNLS named another byte than the one sent: connect
// once more with BNLS's byte, and keep it. Returns whether it did.
bool retryWithBNLSVersionByte(Session& s, qint32 code) {
  LogonProgress& p = s.progress;
  if (code != InvalidVersion && code != OldVersion) return false;
  if (p.versionRetried || !p.bnlsVersionByte || *p.bnlsVersionByte == p.sentVersionByte) return false;
  p.versionRetried = true;
  p.versionByteProduct = s.settings.Product;
  p.versionByte = *p.bnlsVersionByte;
  return true;
}

}  // namespace

void sendLogonInformation(Session& s) {
  s.progress.sentVersionByte = versionByte(s);
  sendLogonInformation(s.buffer, *s.wsBnet, s.settings.Product, s.progress.sentVersionByte);
}

void sendVersionAndKeyCheck(Session& s) {
  VersionAndKeys v;
  v.clientToken = s.logon.clientToken;
  v.exeVersion = s.logon.exeVersion;
  v.exeChecksum = s.logon.exeChecksum;
  v.exeInfo = s.logon.exeInfo;
  v.keyBlock1 = s.logon.keyBlock1;
  v.keyBlock2 = s.logon.keyBlock2;
  v.twoKeys = s.settings.Product == product::LordOfDestruction;
  sendVersionAndKeyCheck(s.buffer, *s.wsBnet, v);
}

bool handleAuthInfo(Session& s, const QByteArray& frame) {
  const std::optional<AuthInfo> info = readAuthInfo(frame);
  // Cut short, or with nothing for BNLS to check: no version check can pass.
  if (!info) return failOnUnexpectedReply(s, shortReply(0x50, frame.size(), "a version-check formula"));
  if (info->formula.isEmpty())
    return failOnUnexpectedReply(
        s, "The chat server sent a packet 0x50 without a version-check formula; the connections were closed.");
  s.logon.serverToken = info->serverToken;
  noteLogonType(s, info->logonType);
  requestVersionCheck(s.buffer, *s.wsBNLS, getbnlsbyte(s.settings.Product), info->archiveTime, info->archiveName,
                      info->formula);
  return true;
}

bool handleAuthCheck(Session& s, const QByteArray& frame) {
  const std::optional<qint32> code = readAuthCheckCode(frame);
  if (!code) {
    if (frame.size() < 8) return failOnUnexpectedReply(s, shortReply(0x51, frame.size(), "its result"));
    return failOnUnexpectedReply(s, unknownReplyValue("the version and CD-key check (packet 0x51)", "result",
                                                      static_cast<quint32>(wordAt(frame, 4)), 4));
  }
  if (retryWithBNLSVersionByte(s, *code)) return connectToChatServer(s);
  const quint32 attempt = s.progress.attempt;
  if (!s.events.VersionCheck(*code)) return false;
  if (*code == Passed) {
    startAccountLogon(s);
    return true;
  }
  endLogon(s);
  const Refusal r = versionCheckRefusal(*code, readAuthCheckInfo(frame), s.progress.sentVersionByte);
  return failLogon(s, attempt, r.reason, r.description);
}

}  // namespace quorvane
