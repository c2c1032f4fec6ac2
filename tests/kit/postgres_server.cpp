// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/postgres_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QVersionNumber>

#include <atomic>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

bool AsRoot() { return geteuid() == 0; }

// A port nobody listens on now: bound on 127.0.0.1, read, let go.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace

QString PostgresServer::Binaries() {
  QString best;
  QVersionNumber newest;
  for (const QString& version :
       QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
    const QVersionNumber number = QVersionNumber::fromString(version);
    if (QFile::exists(bin + QStringLiteral("/postgres")) && QFile::exists(bin + QStringLiteral("/initdb")) &&
        (best.isEmpty() || number > newest)) {
      best = bin;
      newest = number;
    }
  }
  return best;
}

PostgresServer* PostgresServer::Shared(QString* why) {
  static std::unique_ptr<PostgresServer> shared;
  static QString failure;
  if (!shared && failure.isEmpty()) {
    if (Binaries().isEmpty()) {
      failure = QStringLiteral("no PostgreSQL programs under /usr/lib/postgresql");
    } else {
      auto server = std::make_unique<PostgresServer>();
      QString error;
      if (server->Start(&error)) {
        shared = std::move(server);
      } else {
        qFatal("cannot start a PostgreSQL server for the tests: %s", qPrintable(error));
      }
    }
  }
  if (why) *why = failure;
  return shared.get();
}

PostgresServer::PostgresServer() : bin_(Binaries()) {}

PostgresServer::~PostgresServer() { Stop(); }

bool PostgresServer::Run(const QString& program, const QStringList& arguments, QString* output, int timeoutMs) const {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setWorkingDirectory(dir_.path());
  if (AsRoot()) {
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                              QStringLiteral("--clear-groups"), program} +
                      arguments);
  } else {
    process.start(program, arguments);
  }
  const bool finished = process.waitForFinished(timeoutMs);
  if (output) *output = QString::fromLocal8Bit(process.readAll());
  if (!finished) process.kill();
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresServer::Start(QString* error) {
  if (!dir_.isValid() || bin_.isEmpty()) {
    *error = QStringLiteral("no temporary folder or no PostgreSQL programs");
    return false;
  }
  if (AsRoot() && ::chown(QFile::encodeName(dir_.path()).constData(), kNobody, kNobody) != 0) {
    *error = QStringLiteral("cannot hand the folder to nobody");
    return false;
  }
  QFile passwordFile(dir_.filePath(QStringLiteral("superuser-password")));
  if (!passwordFile.open(QIODevice::WriteOnly) || passwordFile.write("superuser\n") < 0) {
    *error = QStringLiteral("cannot write the password file");
    return false;
  }
  passwordFile.close();
  if (AsRoot()) ::chown(QFile::encodeName(passwordFile.fileName()).constData(), kNobody, kNobody);
  QString output;
  if (!Run(bin_ + QStringLiteral("/initdb"),
           {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-U"),
            QStringLiteral("postgres"), QStringLiteral("--auth-local=trust"),
            QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("--pwfile=") + passwordFile.fileName(),
            QStringLiteral("-N"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C")},
           &output)) {
    *error = QStringLiteral("initdb failed: ") + output;
    return false;
  }
  // Whatever ends this program, the server goes with it.
  const QString stop =
      QStringLiteral("%1/pg_ctl -D %2 -m immediate stop").arg(bin_, dir_.filePath(QStringLiteral("data")));
  const QString watchdog =
      QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; %2 %3 >/dev/null 2>&1; rm -rf %4")
          .arg(QCoreApplication::applicationPid())
          .arg(AsRoot() ? QStringLiteral("setpriv --reuid=%1 --regid=%1 --clear-groups").arg(kNobody) : QString(), stop,
               dir_.path());
  QProcess::startDetached(QStringLiteral("setsid"), {QStringLiteral("sh"), QStringLiteral("-c"), watchdog});
  // The port is free when picked, but another program may take it before the server does: one more try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    port_ = FreePort();
    if (StartOnPort(error)) break;
    if (attempt == 1) return false;
  }
  const QString role = QString::fromLatin1(kRole);
  if (!Sql(QStringLiteral("postgres"),
           QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, QString::fromLatin1(kPassword)), &output)) {
    *error = QStringLiteral("cannot create the role: ") + output;
    return false;
  }
  return true;
}

bool PostgresServer::StartOnPort(QString* error) {
  QString output;
  running_ = Run(bin_ + QStringLiteral("/pg_ctl"),
                 {QStringLiteral("-w"), QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                  QStringLiteral("-l"), dir_.filePath(QStringLiteral("server.log")), QStringLiteral("-o"),
                  QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(port_).arg(dir_.path()),
                  QStringLiteral("start")},
                 &output);
  if (!running_) {
    QFile log(dir_.filePath(QStringLiteral("server.log")));
    log.open(QIODevice::ReadOnly);
    *error = QStringLiteral("the server did not start: ") + output + QString::fromLocal8Bit(log.readAll().right(2000));
  }
  return running_;
}

void PostgresServer::Stop() {
  if (!running_) return;
  Run(bin_ + QStringLiteral("/pg_ctl"),
      {QStringLiteral("-w"), QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
       QStringLiteral("fast"), QStringLiteral("stop")},
      nullptr);
  running_ = false;
}

bool PostgresServer::Restart(QString* error) {
  Stop();
  return StartOnPort(error);
}

QString PostgresServer::NewDatabase() {
  static std::atomic<int> made{0};
  const QString name = QStringLiteral("users_%1_%2").arg(QCoreApplication::applicationPid()).arg(made++);
  QString output;
  if (!Sql(QStringLiteral("postgres"),
           QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(name, QString::fromLatin1(kRole)), &output)) {
    qWarning("cannot create a database: %s", qPrintable(output));
  }
  return name;
}

QString PostgresServer::Address(const QString& database, const QString& password) const {
  return QStringLiteral("postgresql://%1:%2@127.0.0.1:%3/%4")
      .arg(QString::fromLatin1(kRole), password)
      .arg(port_)
      .arg(database);
}

bool PostgresServer::Sql(const QString& database, const QString& sql, QString* output) const {
  return Run(
      bin_ + QStringLiteral("/psql"),
      {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
       QStringLiteral("-h"), dir_.path(), QStringLiteral("-p"), QString::number(port_), QStringLiteral("-U"),
       QStringLiteral("postgres"), QStringLiteral("-d"), database, QStringLiteral("-At"), QStringLiteral("-c"), sql},
      output);
}
