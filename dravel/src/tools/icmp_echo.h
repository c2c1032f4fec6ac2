// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ipv4_address.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace dravel {

// Status values of an echo, as the classic ICMP service numbers them.
enum EchoStatus : quint32 {
  kEchoSuccess = 0,
  kEchoDestinationHostUnreachable = 11003,
  kEchoTimedOut = 11010,
  kEchoBadDestination = 11018,
  kEchoGeneralFailure = 11050,
};

// The parts of an echo reply that the tools use; zeroed before each echo.
struct EchoReply {
  quint32 Status = 0;
  quint32 RoundTripTime = 0;  // milliseconds from request to reply
};

// The time of the last successful echo in milliseconds; 0 until one succeeds.
extern qint32 PingTime;

// Sends one echo request carrying "Echo This" to `host` (a dotted address, or
// a name without dots) and waits at most `timeout` ms for its reply. Returns
// the reply's time, also stored in PingTime, or the negated status. A host that
// gives no usable address fails with kEchoBadDestination without sending.
qint32 SendEcho(const QString& host, EchoReply& reply, qint32 timeout);

// The echo of SendEcho without touching PingTime, so it may run on any thread.
EchoReply echoTo(const QString& host, qint32 timeout);

// How one echo goes out. By default an ICMP datagram socket, or a raw socket
// where only that is permitted; when neither can be opened the echo fails like
// one to an unreachable host. Tests replace it (an empty function restores it).
using EchoSender = std::function<EchoReply(Ipv4Address address, const QByteArray& data, qint32 timeout)>;
void setEchoSender(EchoSender sender);

EchoReply systemEcho(Ipv4Address address, const QByteArray& data, qint32 timeout);

// Whether `packet`, as read from an ICMP socket (behind an IPv4 header when
// `withIpHeader`), is the echo reply with `sequence` (and `id`, when `checkId`).
bool isEchoReply(const QByteArray& packet, bool withIpHeader, bool checkId, quint16 id, quint16 sequence);

}  // namespace dravel
