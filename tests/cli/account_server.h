// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "kit/logon_script.h"
#include "kit/nls_server.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

// A Battle.net chat server on 127.0.0.1 (port chosen by the system) for logons
// the client hashes itself. It keeps the bot's account as a real server does
// (missing until created, unless added beforehand) and checks every value
// against the account's password and the bot's CD-keys: the key blocks of 0x51
// under the client token they carry, the hashes of 0x2A, 0x3A and 0x3E (the
// realm password), and its own side of the Warcraft III logon (0x52, 0x53,
// 0x54). What does not check out it refuses as a real server would and notes in
// `failures`. Its 0x50 and 0x3E replies are the test kit's (kit/logon_script.h),
// so BNLS and realm peers scripted from the same Account fit. It serves one
// client and stops by itself after `lifetimeMs`.
class AccountServer : public QObject {
  Q_OBJECT
public:
  explicit AccountServer(const kit::logon::Account& a, int lifetimeMs = 20000);
  ~AccountServer() override;

  QByteArray address() const;
  // The account exists before the logon, with the bot's password.
  void addAccount();

  // Accepts the Warcraft III proof with a wrong proof of its own (M2), as a
  // server that does not hold the account would.
  bool impostor = false;

  QStringList failures;
  bool created = false;   // the client created the account
  bool loggedOn = false;  // the client proved the password

private:
  void onData();
  void answer(quint8 id, const QByteArray& payload);
  void refuse(const QString& why);
  QByteArray keyCheckReply(const QByteArray& payload);
  QByteArray logonReply(const QByteArray& payload);
  QByteArray warcraft3Proof(const QByteArray& payload);

  kit::logon::Account m_a;
  QTcpServer m_server;
  QPointer<QTcpSocket> m_client;
  QTimer m_lifetime;
  QByteArray m_in;
  bool m_protocolByte = false;
  quint32 m_clientToken = 0;      // from 0x51
  QByteArray m_passwordHash;      // the single hash from 0x2A
  QByteArray m_salt, m_verifier;  // from 0x52
  QByteArray m_A;
  std::unique_ptr<kit::NlsServer> m_srp;
};
