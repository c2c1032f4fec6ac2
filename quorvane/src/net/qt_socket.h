// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <quorvane/socket.h>

#include <QTcpSocket>

namespace quorvane {

// The component's socket on Qt's TCP socket. Qt reports a peer's close both as
// an error and as a disconnection; here it is only closedByPeer. After an
// error no closedByPeer follows.
class QtSocket : public Socket {
  Q_OBJECT
public:
  explicit QtSocket(QObject* parent = nullptr);
  // Closes quietly: Qt's socket would otherwise report a disconnection while it is destroyed.
  ~QtSocket() override;

  bool connectTo(const QByteArray& host, quint16 port) override;
  void close() override;
  void send(const QByteArray& bytes) override;
  QByteArray readAll() override;
  SocketState state() const override;
  qint64 unsentBytes() const override;
  void setProxy(const SocksProxy& proxy) override;
  bool failedAtProxy() const override { return m_failedAtProxy; }

private:
  void onError(QAbstractSocket::SocketError code);

  QTcpSocket m_socket;
  bool m_failed = false;
  bool m_failedAtProxy = false;
};

// The error number a socket error is reported with: the classic socket
// library's numbers, which users of chat clients know from other programs.
qint16 socketErrorNumber(QAbstractSocket::SocketError code);

}  // namespace quorvane
