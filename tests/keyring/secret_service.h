// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real Secret Service for tests: a D-Bus session bus of the test's own
// (dbus-daemon) and gnome-keyring-daemon on it, with a login keyring unlocked
// in a temporary home. This process talks to that bus from the moment start()
// returns; both daemons stop with the object.

#include "kit/wait.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

class SecretService {
public:
  bool start() {
    if (!m_home.isValid()) return fail("no temporary folder");
    QDir(m_home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                 QStringLiteral("--address=unix:path=") + m_home.filePath(QStringLiteral("bus"))});
    if (!m_bus.waitForStarted(5000)) return fail("dbus-daemon did not start: " + m_bus.errorString().toUtf8());
    if (!waitUntil([this] { return m_bus.canReadLine() || m_bus.state() == QProcess::NotRunning; }, 10000) ||
        !m_bus.canReadLine())
      return fail("dbus-daemon gave no address: " + m_bus.readAllStandardError());
    m_address = m_bus.readLine().trimmed();
    useBus(m_address);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_address));
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
    m_keyring.setProcessEnvironment(env);
    m_keyring.setProcessChannelMode(QProcess::MergedChannels);
    // --unlock reads the login keyring's password from standard input and
    // creates that keyring when it does not exist yet.
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"), {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                                             QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(5000))
      return fail("gnome-keyring-daemon did not start: " + m_keyring.errorString().toUtf8());
    m_keyring.write("login password\n");
    m_keyring.closeWriteChannel();
    if (!waitUntil([this] { return serviceOnBus() || m_keyring.state() == QProcess::NotRunning; }, 15000) ||
        m_keyring.state() == QProcess::NotRunning)
      return fail("gnome-keyring-daemon did not offer the Secret Service: " + m_keyring.readAll());
    return true;
  }

  ~SecretService() {
    for (QProcess* p : {&m_keyring, &m_bus}) {
      if (p->state() == QProcess::NotRunning) continue;
      p->terminate();
      if (!p->waitForFinished(3000)) {
        p->kill();
        p->waitForFinished(3000);
      }
    }
  }

  const QByteArray& error() const { return m_error; }

  // This process's keyring calls go to `address`; one where nothing listens
  // means no keyring answers. Desktop hints are cleared, so the keyring library
  // asks the Secret Service, whatever desktop the tests run on.
  static void useBus(const QByteArray& address) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    for (const char* hint : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION"})
      qunsetenv(hint);
  }

private:
  bool fail(const QByteArray& why) {
    m_error = why + " (scripts/deps.sh lists the packages the keyring tests need)";
    return false;
  }

  bool serviceOnBus() {
    QProcess ask;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_address));
    ask.setProcessEnvironment(env);
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"),
               QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
               QStringLiteral("org.freedesktop.DBus.NameHasOwner"), QStringLiteral("string:org.freedesktop.secrets")});
    if (!ask.waitForFinished(3000)) return false;
    return ask.readAllStandardOutput().contains("boolean true");
  }

  QTemporaryDir m_home;
  QProcess m_bus;
  QProcess m_keyring;
  QByteArray m_address;
  QByteArray m_error;
};
