// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A private PostgreSQL server for tests: initdb into a temporary folder, the
// server on 127.0.0.1 at a free port (and a unix socket in that folder), a
// role with a password, one fresh database per test. Run as root, the server
// runs as the unprivileged user nobody (PostgreSQL refuses root). It is
// stopped and its folder removed when the object goes, and by a watchdog if
// the test program dies first.
class PostgresServer {
public:
  static constexpr char kRole[] = "keeper";
  static constexpr char kPassword[] = "s3cret-Pw";

  // The one server of this test program, started at the first call; null when
  // no PostgreSQL programs are installed (*why says so). A server that fails
  // to start is a failure, not a skip.
  static PostgresServer* Shared(QString* why);

  PostgresServer();
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool Start(QString* error);
  void Stop();
  // Stops the server and starts it again on the same port.
  bool Restart(QString* error);

  // A new empty database owned by the role: its name.
  QString NewDatabase();
  QString Address(const QString& database, const QString& password = QString::fromLatin1(kPassword)) const;
  // Runs SQL in the database as the superuser (psql); false with psql's words.
  bool Sql(const QString& database, const QString& sql, QString* output = nullptr) const;
  int Port() const { return port_; }

  // The folder of the newest installed PostgreSQL's programs, or empty.
  static QString Binaries();

private:
  bool Run(const QString& program, const QStringList& arguments, QString* output, int timeoutMs = 120000) const;
  bool StartOnPort(QString* error);

  QString bin_;
  QTemporaryDir dir_;
  int port_ = 0;
  bool running_ = false;
};
