#pragma once

#include "cli_options.h"
#include "connection_settings.h"
#include "console_keeper.h"
#include "logon_watch.h"
#include "stdin_reader.h"

#include <quorvane/quorvane.h>
#include <quorvane/reconnector.h>

#include <QByteArrayList>
#include <QObject>
#include <QTimer>

#include <memory>

namespace cli {

// One connection run from the console: connects, prints every event, sends the
// lines of standard input once logged on (lines typed earlier wait for it),
// and finishes when input ends, when the logon fails, or when the connection
// is lost after logging on; with `reconnect`, only when the reconnection
// helper gives up.
class ConsoleHost : public QObject {
  Q_OBJECT
public:
  struct Options {
    bool debug = false;
    bool stay = false;  // input ending does not end the connection
    int inputFd = 0;
    bool sendQueue = false;  // lines wait in the component's send queue
    bool reconnect = false;  // a reconnection helper brings the bot back
    int keepAlive = 0;       // seconds between keep-alive packets
    KeeperOptions keeper;    // a users database file: the bot keeps its channel
  };

  ConsoleHost(const ConnectionSettings& settings, Options options, QObject* parent = nullptr);

  void start();

signals:
  void finished(int exitCode);

private:
  void onEvent(const QByteArray& name, const QVariantList& args);
  void onLine(const QByteArray& line);
  void onInputEnded();
  void sendWaitingLines();
  void checkConnection();
  void finishWhenSent();
  void finishUnlessRetrying(int exitCode);
  void finish(int exitCode);
  void attachReconnector();

  Quorvane m_component;
  ConnectionSettings m_settings;
  Options m_options;
  LogonWatch m_watch;
  StdinReader m_input;
  QByteArrayList m_waiting;  // lines typed before the logon finished
  bool m_inputEnded = false;
  bool m_finishing = false;
  std::unique_ptr<ConsoleKeeper> m_keeper;         // with --keeper
  quorvane::Reconnector* m_reconnector = nullptr;  // owned by the component
  qint32 m_queueWaiting = 0;                       // lines in the component's send queue
  bool m_finishWhenSent = false;                   // input ended: finish once they have left
  QTimer m_watchdog;
};

}  // namespace cli
