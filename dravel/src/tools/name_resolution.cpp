// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/name_resolution.h"

#include "tools/name_service.h"
#include "tools/sockets_library.h"

#include <arpa/inet.h>

namespace dravel {

namespace {

constexpr qsizetype kMaxHostName = 255;

}  // namespace

QStringList addressesOf(const QString& name) {
  QStringList list;
  for (const Ipv4Address address : lookUpName(name)) {
    list.append(dottedAddress(address));
  }
  return list;
}

QString officialNameOf(const QString& address) {
  QString name;
  in_addr parsed{};
  const QByteArray text = address.toLatin1();
  if (!text.contains('\0') && ::inet_aton(text.constData(), &parsed) != 0) {
    name = lookUpAddress(parsed.s_addr);
    const qsizetype nul = name.indexOf(QChar(0));
    name = name.left(nul < 0 ? kMaxHostName : std::min(nul, kMaxHostName)).trimmed();
  }
  return name;
}

std::optional<QStringList> ResolveAddresses(const QString& name) {
  if (!SocketsInitialize()) {
    return std::nullopt;
  }
  const QStringList list = addressesOf(name);
  SocketsCleanup();
  return list;
}

QString ResolveName(const QString& address) {
  if (!SocketsInitialize()) {
    return {};
  }
  const QString name = officialNameOf(address);
  SocketsCleanup();
  return name;
}

}  // namespace dravel
