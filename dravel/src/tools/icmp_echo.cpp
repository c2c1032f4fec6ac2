// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/icmp_echo.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dravel {

qint32 PingTime = 0;

namespace {

constexpr quint8 kEchoRequestType = 8;
constexpr quint8 kEchoReplyType = 0;
constexpr qsizetype kIcmpHeaderSize = 8;

EchoSender& sender() {
  static EchoSender s;
  return s;
}

quint16 internetChecksum(const QByteArray& bytes) {
  quint32 sum = 0;
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    sum += (quint32(quint8(bytes[i])) << 8) | quint8(bytes[i + 1]);
  }
  if (bytes.size() % 2) {
    sum += quint32(quint8(bytes.back())) << 8;
  }
  while (sum >> 16) {
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return quint16(~sum);
}

QByteArray echoRequest(quint16 id, quint16 sequence, const QByteArray& data) {
  QByteArray packet(kIcmpHeaderSize, '\0');
  packet[0] = char(kEchoRequestType);
  packet[4] = char(id >> 8);
  packet[5] = char(id & 0xFF);
  packet[6] = char(sequence >> 8);
  packet[7] = char(sequence & 0xFF);
  packet += data;
  const quint16 sum = internetChecksum(packet);
  packet[2] = char(sum >> 8);
  packet[3] = char(sum & 0xFF);
  return packet;
}

quint16 wordAt(const QByteArray& bytes, qsizetype at) {
  return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

// Closes the socket however the echo ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool isEchoReply(const QByteArray& packet, bool withIpHeader, bool checkId, quint16 id, quint16 sequence) {
  qsizetype at = 0;
  if (withIpHeader) {
    if (packet.isEmpty()) {
      return false;
    }
    at = qsizetype(quint8(packet[0]) & 0x0F) * 4;
    if (at < 20) {
      return false;
    }
  }
  if (packet.size() - at < kIcmpHeaderSize) {
    return false;
  }
  return quint8(packet[at]) == kEchoReplyType && quint8(packet[at + 1]) == 0 &&
         (!checkId || wordAt(packet, at + 4) == id) && wordAt(packet, at + 6) == sequence;
}

EchoReply systemEcho(Ipv4Address address, const QByteArray& data, qint32 timeout) {
  static std::atomic<quint16> nextSequence = 0;  // pings may run side by side
  bool raw = false;
  Descriptor socket{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP)};
  if (socket.fd < 0) {
    socket.fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw = true;
  }
  if (socket.fd < 0) {
    return {kEchoDestinationHostUnreachable, 0};
  }
  // A datagram ICMP socket sets the identifier itself and passes only its own replies.
  const quint16 id = quint16(::getpid());
  const quint16 sequence = ++nextSequence;
  const QByteArray request = echoRequest(id, sequence, data);

  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = address;
  QElapsedTimer clock;
  clock.start();
  if (::sendto(socket.fd, request.constData(), size_t(request.size()), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) < 0) {
    return {kEchoDestinationHostUnreachable, 0};
  }

  QByteArray buffer(2048, '\0');
  for (;;) {
    const qint64 left = qint64(std::max(timeout, 0)) - clock.elapsed();
    if (left <= 0) {
      return {kEchoTimedOut, 0};
    }
    pollfd p{socket.fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      return {kEchoTimedOut, 0};
    }
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t got =
        ::recvfrom(socket.fd, buffer.data(), size_t(buffer.size()), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        continue;
      }
      return {kEchoDestinationHostUnreachable, 0};  // an ICMP error for our request
    }
    if (from.sin_addr.s_addr == address && isEchoReply(buffer.left(got), raw, raw, id, sequence)) {
      return {kEchoSuccess, quint32(clock.elapsed())};
    }
  }
}

void setEchoSender(EchoSender s) { sender() = std::move(s); }

EchoReply echoTo(const QString& host, qint32 timeout) {
  const std::optional<Ipv4Address> address = AddressFromString(host);
  if (!address || *address == 0) {
    // No address, or 0.0.0.0, which this system would quietly answer from itself.
    return {kEchoBadDestination, 0};
  }
  static const QByteArray kData("Echo This");
  return sender() ? sender()(*address, kData, timeout) : systemEcho(*address, kData, timeout);
}

qint32 SendEcho(const QString& host, EchoReply& reply, qint32 timeout) {
  reply = echoTo(host, timeout);
  if (reply.Status != kEchoSuccess) {
    return -qint32(reply.Status);
  }
  PingTime = qint32(reply.RoundTripTime);
  return PingTime;
}

}  // namespace dravel
