#include <quorvane/quorvane.h>

#include "bnls/bnls_requests.h"
#include "chat/end_logon.h"
#include "chat/logon_replies.h"
#include "chat/session.h"
#include "wire/byte_functions.h"
#include "wire/field_reader.h"

namespace quorvane {

// Logon type, server token, UDP value, archive FILETIME, archive name,
// formula. Whatever follows the formula (Warcraft III servers sign the
// packet there) is not part of it.
void handleAuthInfo(Session& s, const QByteArray& frame) {
  FieldReader r(frame, 8);
  const qint32 serverToken = r.dword();
  r.dword();  // UDP value
  const QByteArray archiveTime = r.bytes(8);
  const QByteArray archiveName = r.string();
  const QByteArray formula = r.string();
  if (!r.whole()) return;  // cut short: BNLS would only get garbage
  s.logon.serverToken = serverToken;
  requestVersionCheck(s, archiveTime, archiveName, formula);
}

void handleAuthCheck(Quorvane& q, Session& s, const QByteArray& frame) {
  if (frame.size() < 8) return;  // no verdict
  qint32 code = -1;
  switch (wordAt(frame, 4)) {
    case 0x0000:
      emit q.VersionCheck(0);
      startAccountLogon(s);
      return;
    case 0x0101: code = 1; break;
    case 0x0200: code = 2; break;
    case 0x0100: code = 3; break;
    case 0x0203: code = 4; break;
    case 0x0202: code = 5; break;
    case 0x0201: code = 6; break;
    default: return;
  }
  emit q.VersionCheck(code);
  endLogon(s);
}

}  // namespace quorvane
