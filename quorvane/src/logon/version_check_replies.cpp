#include "bnet/auth_replies.h"
#include "bnet/logon_packets.h"
#include "bnls/bnls_requests.h"
#include "logon/end_logon.h"
#include "logon/local_hashing.h"
#include "logon/logon_replies.h"
#include "session/session.h"
#include "wire/product_codes.h"

namespace quorvane {

void sendLogonInformation(Session& s) {
  sendLogonInformation(s.buffer, *s.wsBnet, s.settings.Product, getverbyte(s.settings.Product));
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
  if (!info) return true;  // cut short: BNLS would only get garbage
  s.logon.serverToken = info->serverToken;
  noteLogonType(s, info->logonType);
  requestVersionCheck(s.buffer, *s.wsBNLS, getbnlsbyte(s.settings.Product), info->archiveTime, info->archiveName,
                      info->formula);
  return true;
}

bool handleAuthCheck(Session& s, const QByteArray& frame) {
  const std::optional<qint32> code = readAuthCheckCode(frame);
  if (!code) return true;  // no verdict, or one not known
  if (!s.events.VersionCheck(*code)) return false;
  if (*code == 0)
    startAccountLogon(s);
  else
    endLogon(s);
  return true;
}

}  // namespace quorvane
