// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace dravel {

// An IPv4 address as a 32-bit value whose bytes, in memory order, are the four
// parts of its dotted form (network byte order, as in in_addr::s_addr).
using Ipv4Address = quint32;

Ipv4Address addressFromBytes(quint8 a, quint8 b, quint8 c, quint8 d);

// "10.0.0.1": each byte in decimal without leading zeros.
QString dottedAddress(Ipv4Address address);

// Text with a "." is a dotted address: exactly four parts give the address (only
// the lowest 8 bits of each number count, so 300 gives 44), fewer give 0, and
// more than four or a part that is not a number give nothing (an error). Text
// without a "." is a host name: its first IPv4 address, or 0 when it has none.
std::optional<Ipv4Address> AddressFromString(const QString& text);

}  // namespace dravel
