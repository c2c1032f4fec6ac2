// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The bytes the simulated servers send: little-endian fields and whole frames.
namespace simulation {

QByteArray dword(quint32 value);
QByteArray text(const QByteArray& value);  // the text and a zero byte
QByteArray bnetFrame(quint8 id, const QByteArray& payload);
QByteArray bnlsFrame(quint8 id, const QByteArray& payload);
// A chat event (packet 0x0F): event ID, flags, ping, three unused DWORDs, user name and text.
QByteArray chatEventFrame(quint32 eventId, quint32 flags, quint32 ping, const QByteArray& username,
                          const QByteArray& text);

// Reading what a bot sends: fields past the end read as zero or empty.
quint32 dwordAt(const QByteArray& bytes, qsizetype at);
quint16 wordAt(const QByteArray& bytes, qsizetype at);
// The zero-terminated text at `at`; `at` moves past its terminator.
QByteArray textAt(const QByteArray& bytes, qsizetype& at);

}  // namespace simulation
