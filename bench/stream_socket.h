// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <quorvane/socket.h>

#include <QByteArray>

#include <utility>

// A socket connected from the start: the bytes handed to feed() are read back
// in one piece, and what the component sends is kept in `sent`.
class StreamSocket : public quorvane::Socket {
public:
  bool connectTo(const QByteArray&, quint16) override { return true; }
  void close() override {}
  void send(const QByteArray& bytes) override { sent.append(bytes); }
  QByteArray readAll() override { return std::exchange(m_incoming, {}); }
  quorvane::SocketState state() const override { return quorvane::SocketState::Connected; }

  void feed(const QByteArray& bytes) {
    m_incoming = bytes;
    emit dataArrived();
  }

  QByteArray sent;

private:
  QByteArray m_incoming;
};
