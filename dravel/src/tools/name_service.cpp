// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/name_service.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace dravel {

namespace {

NameService& service() {
  static NameService s;
  return s;
}

QList<Ipv4Address> systemAddressesOf(const QString& name) {
  QList<Ipv4Address> addresses;
  const QByteArray host = name.toUtf8();
  if (host.isEmpty() || host.contains('\0')) {
    return addresses;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.constData(), nullptr, &hints, &found) != 0) {
    return addresses;
  }
  for (const addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
      const Ipv4Address address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
      if (!addresses.contains(address)) {
        addresses.append(address);
      }
    }
  }
  ::freeaddrinfo(found);
  return addresses;
}

QString systemNameOf(Ipv4Address address) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = address;
  char host[NI_MAXHOST] = {};
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0, NI_NAMEREQD) !=
      0) {
    return {};
  }
  return QString::fromUtf8(host);
}

}  // namespace

void setNameService(NameService s) { service() = std::move(s); }

QList<Ipv4Address> lookUpName(const QString& name) {
  return service().addressesOf ? service().addressesOf(name) : systemAddressesOf(name);
}

QString lookUpAddress(Ipv4Address address) {
  return service().nameOf ? service().nameOf(address) : systemNameOf(address);
}

}  // namespace dravel
