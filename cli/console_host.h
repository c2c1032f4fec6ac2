// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli_options.h"
#include "connection_settings.h"
#include "console_keeper.h"
#include "console_scripts.h"
#include "logon_watch.h"
#include "stdin_reader.h"

#include <quorvane/quorvane.h>
#include <quorvane/logon_pacer.h>
#include <quorvane/reconnector.h>

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

namespace cli {

// One connection run from the console: connects, prints every event, sends the
// lines of standard input once logged on (lines typed earlier wait for it),
// and finishes when input ends, when the logon fails, or when the connection
// is lost after logging on; with `reconnect`, only when the reconnection
// helper gives up.
//
// Standard input is read only as fast as its lines can leave: reading pauses
// while many lines wait (for the logon, or in the send queue) or while the
// connection holds many bytes not yet sent, so a paste of any size, or a
// server that stops reading, holds memory to a fixed bound. When input ends
// the program waits for what it read to leave, and gives up when nothing has
// left for `sendTimeout` seconds (so too while reading is paused in chat).
class ConsoleHost : public QObject {
  Q_OBJECT
public:
  struct Options {
    bool debug = false;
    bool stay = false;  // input ending does not end the connection
    int inputFd = 0;
    bool sendQueue = false;                   // lines wait in the component's send queue
    bool reconnect = false;                   // a reconnection helper brings the bot back
    int keepAlive = 0;                        // seconds between keep-alive packets
    KeeperOptions keeper;                     // a users database file: the bot keeps its channel
    int sendTimeout = 30;                     // seconds without anything leaving before what waits is given up
    QStringList scripts;                      // user scripts the bot runs
    int logonSpacing = kDefaultLogonSpacing;  // milliseconds between two logons of the bot
  };

  ConsoleHost(const ConnectionSettings& settings, Options options, QObject* parent = nullptr);

  void start();
  // Asked to end (SIGTERM): reading stops, and what was read has up to
  // `graceSeconds` to leave before the connection closes; finished() carries
  // kExitOk when all of it left, kExitNotDelivered (and standard error says
  // what) when not.
  void leave(const QByteArray& why, int graceSeconds);

signals:
  void finished(int exitCode);

private:
  void onEvent(const QByteArray& name, const QVariantList& args);
  void onLine(const QByteArray& line);
  void onInputEnded();
  void sendWaitingLines();
  void checkConnection();
  void pace();
  void onPaceTick();
  void giveUpSending(const QByteArray& why);
  void finishUnlessRetrying(int exitCode);
  void finish(int exitCode);
  void attachReconnector();

  // Before the component, so that it outlives it and the reconnector's wait there.
  quorvane::LogonPacer m_pacer;
  Quorvane m_component;
  ConnectionSettings m_settings;
  Options m_options;
  LogonWatch m_watch;
  StdinReader m_input;
  QByteArrayList m_waiting;  // lines typed before the logon finished
  bool m_inputEnded = false;
  bool m_finishing = false;
  std::unique_ptr<ConsoleKeeper> m_keeper;         // with --keeper
  std::unique_ptr<ConsoleScripts> m_scripts;       // with --script
  quorvane::Reconnector* m_reconnector = nullptr;  // owned by the component
  qint32 m_queueWaiting = 0;                       // lines in the component's send queue
  bool m_draining = false;                         // input ended: finish once what was read has left
  qint32 m_refused = 0;                            // lines the full send queue refused
  QTimer m_watchdog;
  // While reading is paused or input has ended: looks again at what waits.
  QTimer m_pace;
  // What waited at the last look, and since when nothing of it has left.
  struct Backlog {
    qsizetype beforeLogon = 0;
    qint32 queued = 0;
    qint64 unsentBytes = 0;
  };
  Backlog backlog() const;
  Backlog m_last;
  QElapsedTimer m_stalledSince;
};

}  // namespace cli
