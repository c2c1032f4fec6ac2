// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ipv4_address.h"

#include <QList>
#include <QString>

#include <functional>

namespace dravel {

// The host-name lookups of the network tools. By default the system's resolver;
// tests install their own so that a name can have several addresses.
struct NameService {
  // The name's IPv4 addresses in the resolver's order; empty when it does not resolve.
  std::function<QList<Ipv4Address>(const QString& name)> addressesOf;
  // The address's official host name; empty when it has none.
  std::function<QString(Ipv4Address address)> nameOf;
};

// An empty member restores the system's lookup for it.
void setNameService(NameService service);

QList<Ipv4Address> lookUpName(const QString& name);
QString lookUpAddress(Ipv4Address address);

}  // namespace dravel
