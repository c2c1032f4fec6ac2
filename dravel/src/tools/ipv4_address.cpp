// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ipv4_address.h"

#include "tools/name_service.h"

#include <QStringList>

#include <cstring>

namespace dravel {

Ipv4Address addressFromBytes(quint8 a, quint8 b, quint8 c, quint8 d) {
  const quint8 bytes[4] = {a, b, c, d};
  Ipv4Address address = 0;
  std::memcpy(&address, bytes, sizeof address);
  return address;
}

QString dottedAddress(Ipv4Address address) {
  quint8 bytes[4];
  std::memcpy(bytes, &address, sizeof bytes);
  return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

std::optional<Ipv4Address> AddressFromString(const QString& text) {
  if (!text.contains(QLatin1Char('.'))) {
    const QList<Ipv4Address> addresses = lookUpName(text);
    return addresses.isEmpty() ? 0 : addresses.first();
  }
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() > 4) {
    return std::nullopt;
  }
  quint8 bytes[4] = {};
  for (qsizetype i = 0; i < parts.size(); ++i) {
    bool number = false;
    const qlonglong value = parts[i].trimmed().toLongLong(&number);
    if (!number) {
      return std::nullopt;
    }
    bytes[i] = static_cast<quint8>(value & 0xFF);
  }
  if (parts.size() < 4) {
    return 0;
  }
  return addressFromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

}  // namespace dravel
