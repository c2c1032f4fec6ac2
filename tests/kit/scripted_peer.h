// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace kit {

// A TCP server on 127.0.0.1 (port chosen by the system) that plays a script:
// wait for expected bytes, send replies (whole or in pieces), close. The first
// difference is kept as a readable report. It accepts one client, and stops by
// itself after `lifetimeMs`.
class ScriptedPeer : public QObject {
  Q_OBJECT
public:
  explicit ScriptedPeer(int lifetimeMs = 20000);

  quint16 port() const { return m_server.serverPort(); }
  QByteArray address() const;  // "127.0.0.1:port"

  ScriptedPeer& expect(const QByteArray& bytes);
  // Sends bytes; with pieceSize > 0 in pieces of that size, one event-loop turn apart.
  ScriptedPeer& send(const QByteArray& bytes, int pieceSize = 0);
  ScriptedPeer& closeConnection();
  // From here on nothing more is read: the client's bytes stay in the system's
  // buffers until they are full, as with a server that has stopped reading.
  ScriptedPeer& stopReading();
  // The client connects once more (after the component closed its connection):
  // the rest of the script plays on the new connection.
  ScriptedPeer& nextClient();

  bool finished() const { return m_step >= m_steps.size(); }
  bool failed() const { return !m_failure.isEmpty(); }
  const QString& failure() const { return m_failure; }
  const QByteArray& received() const { return m_received; }
  bool clientConnected() const { return m_client != nullptr; }
  bool clientGone() const { return m_clientGone; }

private:
  struct Step {
    enum Kind { Expect, Send, Close, NextClient, StopReading } kind;
    QByteArray bytes;
    int pieceSize = 0;
  };
  void onConnection();
  void advance();
  void fail(const QString& why);

  QTcpServer m_server;
  QPointer<QTcpSocket> m_client;
  QList<Step> m_steps;
  qsizetype m_step = 0;
  QByteArray m_received;  // bytes received and not yet matched
  QByteArray m_pending;   // bytes of a piecewise send still to go
  int m_pieceSize = 0;
  QTimer m_pieceTimer;
  QTimer m_lifetime;
  QString m_failure;
  bool m_clientGone = false;
  bool m_reading = true;
};

}  // namespace kit
