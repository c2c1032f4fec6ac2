// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real SOCKS5 proxy for tests: Debian's microsocks, listening on 127.0.0.1
// on a port that was free a moment ago, stopped with the object.

#include "kit/wait.h"

#include <QByteArray>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

// A port nothing listens on (the system chose it, then it was closed again).
inline quint16 freeLoopbackPort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();
}

class SocksProxy {
public:
  // Starts the proxy; with a user name, clients must give it and the password.
  // Returns an empty text (and a reason in error()) when it did not start.
  QByteArray start(const QByteArray& user = {}, const QByteArray& password = {}) {
    for (int attempt = 0; attempt < 5; ++attempt) {  // another program may take the free port first
      m_port = freeLoopbackPort();
      QStringList args{QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                       QString::number(m_port)};
      if (!user.isEmpty())
        args << QStringLiteral("-u") << QString::fromUtf8(user) << QStringLiteral("-P") << QString::fromUtf8(password);
      m_process.setProcessChannelMode(QProcess::MergedChannels);
      m_process.start(QStringLiteral("microsocks"), args);
      if (!m_process.waitForStarted(5000)) {
        m_error = "microsocks did not start (" + m_process.errorString().toUtf8() +
                  "); scripts/deps.sh lists the package that brings it";
        return {};
      }
      if (waitUntil([this] { return listening() || m_process.state() == QProcess::NotRunning; }, 5000) &&
          m_process.state() == QProcess::Running)
        return "127.0.0.1:" + QByteArray::number(m_port);
      stop();
    }
    m_error = "microsocks did not listen: " + m_process.readAll();
    return {};
  }

  void stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(5000);
  }

  ~SocksProxy() { stop(); }

  quint16 port() const { return m_port; }
  const QByteArray& error() const { return m_error; }

private:
  bool listening() const {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_port);
    return probe.waitForConnected(200);
  }

  QProcess m_process;
  quint16 m_port = 0;
  QByteArray m_error;
};
