// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/scripted_peer.h"

namespace kit {

namespace {
QString hexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }
}  // namespace

ScriptedPeer::ScriptedPeer(int lifetimeMs) {
  m_server.listen(QHostAddress::LocalHost, 0);
  connect(&m_server, &QTcpServer::newConnection, this, &ScriptedPeer::onConnection);
  m_pieceTimer.setInterval(2);
  connect(&m_pieceTimer, &QTimer::timeout, this, [this] {
    if (!m_client) return m_pieceTimer.stop();
    m_client->write(m_pending.left(m_pieceSize));
    m_client->flush();
    m_pending.remove(0, m_pieceSize);
    if (m_pending.isEmpty()) {
      m_pieceTimer.stop();
      ++m_step;
      advance();
    }
  });
  m_lifetime.setSingleShot(true);
  connect(&m_lifetime, &QTimer::timeout, this, [this] {
    if (m_client) m_client->abort();
    m_server.close();
  });
  m_lifetime.start(lifetimeMs);
}

QByteArray ScriptedPeer::address() const { return "127.0.0.1:" + QByteArray::number(port()); }

ScriptedPeer& ScriptedPeer::expect(const QByteArray& bytes) {
  m_steps.append(Step{Step::Expect, bytes});
  return *this;
}

ScriptedPeer& ScriptedPeer::send(const QByteArray& bytes, int pieceSize) {
  m_steps.append(Step{Step::Send, bytes, pieceSize});
  return *this;
}

ScriptedPeer& ScriptedPeer::closeConnection() {
  m_steps.append(Step{Step::Close, {}});
  return *this;
}

ScriptedPeer& ScriptedPeer::stopReading() {
  m_steps.append(Step{Step::StopReading, {}});
  return *this;
}

ScriptedPeer& ScriptedPeer::nextClient() {
  m_steps.append(Step{Step::NextClient, {}});
  return *this;
}

void ScriptedPeer::onConnection() {
  QTcpSocket* next = m_server.nextPendingConnection();
  const bool awaited = m_step < m_steps.size() && m_steps[m_step].kind == Step::NextClient;
  if (m_client && awaited) {  // the script's next connection: the last one is done with
    m_client->disconnect(this);
    m_client->abort();
    m_client->deleteLater();
    m_client = nullptr;
    m_received.clear();
    m_clientGone = false;
    ++m_step;
  }
  if (m_client) {  // one client at a time
    next->abort();
    next->deleteLater();
    return;
  }
  m_client = next;
  m_client->setParent(this);
  connect(m_client, &QTcpSocket::readyRead, this, [this] {
    if (!m_reading) return;
    m_received.append(m_client->readAll());
    advance();
  });
  connect(m_client, &QTcpSocket::disconnected, this, [this] { m_clientGone = true; });
  advance();
}

void ScriptedPeer::fail(const QString& why) {
  if (m_failure.isEmpty()) m_failure = why;
  m_step = m_steps.size();
}

void ScriptedPeer::advance() {
  while (m_client && !failed() && m_step < m_steps.size() && !m_pieceTimer.isActive()) {
    const Step& step = m_steps[m_step];
    switch (step.kind) {
      case Step::Expect: {
        const qsizetype n = std::min(m_received.size(), step.bytes.size());
        if (m_received.left(n) != step.bytes.left(n)) {
          fail(QStringLiteral("step %1: expected %2\n  received %3")
                   .arg(m_step)
                   .arg(hexOf(step.bytes), hexOf(m_received)));
          return;
        }
        if (n < step.bytes.size()) return;  // wait for the rest
        m_received.remove(0, n);
        ++m_step;
        break;
      }
      case Step::Send:
        if (step.pieceSize <= 0 || step.pieceSize >= step.bytes.size()) {
          m_client->write(step.bytes);
          m_client->flush();
          ++m_step;
        } else {
          m_pending = step.bytes;
          m_pieceSize = step.pieceSize;
          m_pieceTimer.start();
        }
        break;
      case Step::Close:
        m_client->flush();
        m_client->disconnectFromHost();
        ++m_step;
        break;
      case Step::StopReading:
        m_reading = false;
        m_client->setReadBufferSize(1);  // Qt stops taking bytes from the system
        ++m_step;
        break;
      case Step::NextClient: return;  // until the client connects again
    }
  }
}

}  // namespace kit
