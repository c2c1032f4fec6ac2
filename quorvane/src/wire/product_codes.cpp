// SPDX-License-Identifier: LGPL-3.0-or-later
#include "wire/product_codes.h"

#include <quorvane/message_box.h>

namespace quorvane {

namespace {

struct LogonProduct {
  const QByteArray& code;
  qint32 versionByte;
  qint32 bnlsNumber;
};

// In the order the lookups compare.
const LogonProduct kLogonProducts[] = {
    {product::Starcraft, 0xC5, 1}, {product::BroodWar, 0xC5, 2},  {product::LordOfDestruction, 0x09, 5},
    {product::Diablo2, 0x09, 4},   {product::Warcraft2, 0x4F, 3}, {product::Warcraft3, 0x03, 7},
};

const LogonProduct* findLogonProduct(const QByteArray& code) {
  for (const LogonProduct& p : kLogonProducts)
    if (p.code == code) return &p;
  showMessageBox(QStringLiteral("Invalid Version"), QStringLiteral("Error"));
  return nullptr;
}

}  // namespace

qint32 getverbyte(const QByteArray& product) {
  const LogonProduct* p = findLogonProduct(product);
  return p ? p->versionByte : 0;
}

qint32 getbnlsbyte(const QByteArray& product) {
  const LogonProduct* p = findLogonProduct(product);
  return p ? p->bnlsNumber : 0;
}

}  // namespace quorvane
