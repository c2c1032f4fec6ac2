// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <quorvane/socket.h>

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>

namespace kit {

// A socket that records every byte written and lets a test raise each notification.
class FakeSocket : public quorvane::Socket {
  Q_OBJECT
public:
  FakeSocket(QString name, QStringList* log) : m_name(std::move(name)), m_log(log) {}

  bool connectTo(const QByteArray& host, quint16 port) override;
  void close() override;
  void send(const QByteArray& bytes) override;
  QByteArray readAll() override;
  quorvane::SocketState state() const override { return m_state; }

  // Test side.
  void raiseConnected();
  void feed(const QByteArray& bytes);  // data arrives in one notification
  void raiseClosedByPeer();
  void raiseError(qint16 number, const QByteArray& text);

  QByteArray written;       // everything sent, in order
  QList<QByteArray> sends;  // one entry per send call
  QByteArray host;          // of the last connect
  quint16 port = 0;
  int connects = 0;
  int closes = 0;

  QByteArray takeWritten();

private:
  QString m_name;
  QStringList* m_log;
  QByteArray m_incoming;
  quorvane::SocketState m_state = quorvane::SocketState::Closed;
};

// The three fakes of one component, and a shared log of connects and closes in order.
class FakeNet {
public:
  quorvane::SocketFactory factory();

  FakeSocket& bnls() { return *m_bnls; }
  FakeSocket& bnet() { return *m_bnet; }
  FakeSocket& realm() { return *m_realm; }
  QStringList log;  // "bnls connect host:port", "bnet close", ...

private:
  FakeSocket* m_bnls = nullptr;
  FakeSocket* m_bnet = nullptr;
  FakeSocket* m_realm = nullptr;
};

}  // namespace kit
