// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace quorvane {

class PacketBuffer;
class Socket;

// Asks the server for keys of an account's profile (packet 0x26) under `requestId`.
void sendProfileKeyRequest(PacketBuffer& p, Socket& bnet, quint32 requestId, const QByteArray& username,
                           const QList<QByteArray>& keyNames);

// The request ID the server's answer (packet 0x26) echoes; none when cut short.
std::optional<quint32> readProfileRequestId(const QByteArray& frame);
// The values of the server's answer (packet 0x26), in the order asked. A last
// value without its terminator still counts.
QList<QByteArray> readProfileValues(const QByteArray& frame);

// Writes keys of the logged-on account (packet 0x27). `namesThenValues` holds
// K names followed by their K values; only complete pairs are sent, and
// nothing when there is none.
void sendProfileKeyWrite(PacketBuffer& p, Socket& bnet, const QByteArray& username,
                         const QList<QByteArray>& namesThenValues);

}  // namespace quorvane
