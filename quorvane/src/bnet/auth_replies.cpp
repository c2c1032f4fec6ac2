// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/auth_replies.h"

#include "wire/byte_functions.h"
#include "wire/field_reader.h"

namespace quorvane {

std::optional<AuthInfo> readAuthInfo(const QByteArray& frame) {
  FieldReader r(frame, 4);
  AuthInfo info;
  info.logonType = r.dword();
  info.serverToken = r.dword();
  r.dword();  // UDP value
  info.archiveTime = r.bytes(8);
  info.archiveName = r.string();
  info.formula = r.string();
  if (!r.whole()) return std::nullopt;
  return info;
}

std::optional<qint32> readAuthCheckCode(const QByteArray& frame) {
  if (frame.size() < 8) return std::nullopt;
  switch (wordAt(frame, 4)) {
    case 0x0000: return 0;
    case 0x0101: return 1;
    case 0x0200: return 2;
    case 0x0100: return 3;
    case 0x0203: return 4;
    case 0x0202: return 5;
    case 0x0201: return 6;
    default: return std::nullopt;
  }
}

QByteArray readAuthCheckInfo(const QByteArray& frame) { return stringAt(frame, 8); }

}  // namespace quorvane
