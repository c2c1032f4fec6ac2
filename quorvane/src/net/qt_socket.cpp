// SPDX-License-Identifier: LGPL-3.0-or-later
#include "net/qt_socket.h"

#include <QNetworkProxy>
#include <QSignalBlocker>

#ifdef Q_OS_LINUX
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace quorvane {

QtSocket::QtSocket(QObject* parent) : Socket(parent) {
  connect(&m_socket, &QTcpSocket::connected, this, [this] {
    // Logon packets are small and often sent back to back; do not hold them for an ACK.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    emit connected();
  });
  connect(&m_socket, &QTcpSocket::readyRead, this, &Socket::dataArrived);
  connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
    if (!m_failed) emit closedByPeer();
  });
  connect(&m_socket, &QTcpSocket::errorOccurred, this, &QtSocket::onError);
}

QtSocket::~QtSocket() { close(); }

bool QtSocket::connectTo(const QByteArray& host, quint16 port) {
  if (m_socket.state() != QAbstractSocket::UnconnectedState) return false;
  m_failed = false;
  m_failedAtProxy = false;
  m_socket.connectToHost(QString::fromLatin1(host), port);
  return true;
}

void QtSocket::close() {
  const QSignalBlocker quiet(&m_socket);
  // What was sent before the close still goes out (a last chat line, say).
  if (m_socket.state() == QAbstractSocket::ConnectedState) m_socket.flush();
  m_socket.abort();
}

void QtSocket::send(const QByteArray& bytes) { m_socket.write(bytes); }

QByteArray QtSocket::readAll() { return m_socket.readAll(); }

qint64 QtSocket::unsentBytes() const {
  if (m_socket.state() != QAbstractSocket::ConnectedState) return 0;
  qint64 unsent = m_socket.bytesToWrite();
#ifdef Q_OS_LINUX
  // What the system holds and the peer has not acknowledged: a peer that stops
  // reading leaves it there once its own buffer is full.
  int queued = 0;
  if (::ioctl(static_cast<int>(m_socket.socketDescriptor()), SIOCOUTQ, &queued) == 0 && queued > 0) unsent += queued;
#endif
  return unsent;
}

SocketState QtSocket::state() const {
  switch (m_socket.state()) {
    case QAbstractSocket::ConnectedState: return SocketState::Connected;
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState: return SocketState::Connecting;
    case QAbstractSocket::ClosingState: return SocketState::Closing;
    default: return SocketState::Closed;
  }
}

void QtSocket::setProxy(const SocksProxy& proxy) {
  if (proxy.host.isEmpty()) {
    m_socket.setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));  // the application's, none unless it sets one
    return;
  }
  // Host names go to the proxy unresolved: it looks them up.
  m_socket.setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, QString::fromUtf8(proxy.host), proxy.port,
                                  QString::fromUtf8(proxy.user), QString::fromUtf8(proxy.password)));
}

void QtSocket::onError(QAbstractSocket::SocketError code) {
  // A peer's orderly close arrives as disconnected() as well; report it once, there.
  if (code == QAbstractSocket::RemoteHostClosedError) return;
  m_failed = true;
  switch (code) {
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError: m_failedAtProxy = true; break;
    default: m_failedAtProxy = false; break;
  }
  emit error(socketErrorNumber(code), m_socket.errorString().toUtf8());
}

qint16 socketErrorNumber(QAbstractSocket::SocketError code) {
  switch (code) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    default: return static_cast<qint16>(10000 + static_cast<int>(code));
  }
}

SocketFactory defaultSocketFactory() {
  return [](SocketRole) -> std::unique_ptr<Socket> { return std::make_unique<QtSocket>(); };
}

}  // namespace quorvane
