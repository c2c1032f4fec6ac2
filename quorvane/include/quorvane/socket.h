// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <quorvane/quorvane_export.h>

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

namespace quorvane {

enum class SocketState { Closed, Connecting, Connected, Closing };

// Which of the component's three connections a socket serves.
enum class SocketRole { BNLS, Bnet, Realm };

// A SOCKS5 proxy that connections go through; an empty host: none, connect directly.
struct SocksProxy {
  QByteArray host;
  quint16 port = 0;
  QByteArray user;  // empty: no user name and password
  QByteArray password;
};

// An asynchronous TCP client socket as the component sees it. Closing it
// locally raises no notification; only the peer's close raises closedByPeer.
class QUORVANE_EXPORT Socket : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~Socket() override = default;

  // Starts connecting. Returns false, and does nothing, unless the socket is closed.
  virtual bool connectTo(const QByteArray& host, quint16 port) = 0;
  virtual void close() = 0;
  virtual void send(const QByteArray& bytes) = 0;
  virtual QByteArray readAll() = 0;
  virtual SocketState state() const = 0;
  // Bytes sent that have not left yet (buffered here, or not yet acknowledged
  // by the peer where the system tells); 0 for a socket that cannot tell.
  virtual qint64 unsentBytes() const { return 0; }
  // Connections started from now on go through this proxy. A socket that
  // cannot use one ignores it.
  virtual void setProxy(const SocksProxy& proxy) { (void)proxy; }
  // Whether the last error was the proxy's own: it could not be reached,
  // refused or closed the connection, or refused the user name and password.
  virtual bool failedAtProxy() const { return false; }

signals:
  void connected();
  void dataArrived();
  void closedByPeer();
  void error(qint16 number, const QByteArray& description);
};

using SocketFactory = std::function<std::unique_ptr<Socket>(SocketRole)>;

// The factory the component uses unless it is given another: sockets on Qt's TCP socket.
QUORVANE_EXPORT SocketFactory defaultSocketFactory();

}  // namespace quorvane
