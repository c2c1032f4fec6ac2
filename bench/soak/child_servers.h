// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QProcess>

namespace soak {

// The host's end of the servers' child (server_child.h): starts it, sends its
// commands, and reads its replies and its standard error as they come.
class ChildServers : public QObject {
  Q_OBJECT
public:
  struct Address {
    QByteArray bnls;  // "127.0.0.1:PORT"
    QByteArray bnet;
  };
  struct ReceivedLine {
    int server;
    QByteArray bot;
    QByteArray text;
  };
  struct AcceptAt {
    int server;
    bool bnet;
    qint64 at;  // steady clock, ms
  };
  struct Report {
    QList<ReceivedLine> lines;
    QList<AcceptAt> accepts;
    int listening = 0;  // chat servers listening
  };

  ~ChildServers() override;

  // Runs `program --serve SERVERS TIMEOUT SEED` and reads its ports; false,
  // with *error, when it does not start or says no ports in time.
  bool start(const QString& program, int servers, int timeoutS, quint32 seed, QByteArray* error);
  const QList<Address>& addresses() const { return m_addresses; }

  // Commands whose answers come as signals.
  void restart(int refuseMs);
  void kill(int oneIn);
  void flood(int intervalMs, int perTick, int forMs);
  // What arrived since the last report, waiting for it; false when it does not come in time.
  bool report(Report* report, int timeoutMs);

  // Closes the child's standard input and waits for it to end. Its exit
  // status; -1 when it crashed or did not end in time (then it is killed).
  int finish(int timeoutMs);
  // The child's standard error, line by line, and how many lines are a sanitizer's.
  const QByteArrayList& errorLines() const { return m_errorLines; }
  int sanitizerReports() const { return m_sanitizerReports; }

signals:
  void dropped(int connections);
  void killed(const QByteArrayList& bots);
  void flooding(int botsInChat);

private:
  void readReplies();
  void readErrors();
  void reply(const QByteArray& line);
  void send(const QByteArray& command);

  QProcess m_process;
  QList<Address> m_addresses;
  QByteArray m_errors;
  QByteArrayList m_errorLines;
  int m_sanitizerReports = 0;
  Report m_report;
  bool m_reported = false;
};

}  // namespace soak
