// SPDX-License-Identifier: GPL-3.0-or-later
#include "server_child.h"

#include "simulation/sim_server.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace soak {

namespace {

// The exit status when the child stops after its time, as opposed to 0 when its input closes.
constexpr int kTimedOut = 3;

class ServerChild {
public:
  ServerChild(int servers, quint32 seed) : m_random(seed) {
    for (int i = 0; i < servers; ++i) {
      auto server = std::make_unique<simulation::SimServer>();
      // Recording keeps each line and each accept until report takes them.
      server->setRecording(true);
      m_servers.push_back(std::move(server));
    }
    m_floodEnd.setSingleShot(true);
    // When the flood's time is up, every server stops its talk stream.
    QObject::connect(&m_floodEnd, &QTimer::timeout, [this] {
      for (auto& server : m_servers) server->stopStream();
    });
  }

  void printPorts() {
    QByteArray line = "ports";
    for (auto& server : m_servers)
      line += ' ' + QByteArray::number(server->bnlsPort()) + ' ' + QByteArray::number(server->bnetPort());
    say(line);
  }

  // Standard input as it comes; false once it closed.
  bool read() {
    char chunk[4096];
    // read is called only once the notifier finds descriptor 0 readable, so it does not block. A
    // result of 0 means the host closed its end and a negative one an error; both end the child.
    const ssize_t n = ::read(0, chunk, sizeof chunk);
    if (n <= 0) return false;
    m_input.append(chunk, qsizetype(n));
    // A partial command stays in m_input until its newline comes.
    for (qsizetype end = m_input.indexOf('\n'); end >= 0; end = m_input.indexOf('\n')) {
      const QByteArray line = m_input.left(end).trimmed();
      m_input.remove(0, end + 1);
      command(line.split(' '));
    }
    return true;
  }

private:
  static void say(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
  }

  void command(const QByteArrayList& words) {
    const QByteArray& verb = words.value(0);
    if (verb == "restart") {
      int dropped = 0;
      for (auto& server : m_servers) {
        // Connections dropped are summed over all servers. A missing MS reads as 0.
        dropped += server->dropBnetConnections();
        server->refuseBnet(words.value(1).toInt());
      }
      say("dropped " + QByteArray::number(dropped));
    } else if (verb == "kill") {
      QByteArrayList names;
      // Names from every server are joined into one reply, which is "killed 0" when there are
      // none.
      for (auto& server : m_servers) names += server->dropRandomBnetConnections(words.value(1).toInt(), m_random);
      say("killed " + QByteArray::number(names.size()) + (names.isEmpty() ? "" : " " + names.join(' ')));
    } else if (verb == "flood") {
      int inChat = 0;
      for (auto& server : m_servers) {
        server->startStream(words.value(1).toInt(), words.value(2).toInt());
        inChat += server->botsInChat();
      }
      // A second flood restarts this timer, so the latest FOR decides when all streams stop.
      m_floodEnd.start(words.value(3).toInt());
      say("flooding " + QByteArray::number(inChat));
    } else if (verb == "report") {
      report();
    } else {
      std::fprintf(stderr, "soak servers: unknown command \"%s\"\n", words.join(' ').constData());
    }
    // Standard output to a pipe is buffered, and the host waits for these lines, so each command's
    // replies are flushed at once.
    std::fflush(stdout);
  }

  void report() {
    int listening = 0;
    for (size_t i = 0; i < m_servers.size(); ++i) {
      simulation::SimServer& server = *m_servers[i];
      const QByteArray number = QByteArray::number(qulonglong(i));
      for (const simulation::SimServer::Line& line : server.takeLines()) {
        QByteArray text = line.text;
        text.replace('\n', ' ').replace('\r', ' ');
        // Line breaks become blanks, so one received line is one reply line. A missing bot becomes
        // "-", so the text stays the third field.
        say("line " + number + ' ' + (line.bot.isEmpty() ? QByteArray("-") : line.bot) + ' ' + text);
      }
      for (const simulation::SimServer::Accept& accept : server.takeAccepts())
        say("accept " + number + (accept.bnet ? " bnet " : " bnls ") + QByteArray::number(accept.at));
      listening += server.bnetListening() ? 1 : 0;
    }
    // "reported" comes last, which tells the host that every line of the report has arrived.
    say("reported " + QByteArray::number(listening));
  }

  std::vector<std::unique_ptr<simulation::SimServer>> m_servers;
  QRandomGenerator m_random;
  QTimer m_floodEnd;
  QByteArray m_input;
};

}  // namespace

int serveChild(int servers, int timeoutS, quint32 seed) {
  ServerChild child(servers, seed);
  child.printPorts();
  std::fflush(stdout);
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    if (!child.read()) {
      // At end of input the descriptor stays readable, so the notifier is disabled to stop it
      // firing again.
      input.setEnabled(false);
      QCoreApplication::exit(0);
    }
  });
  // Without this, a host that never closes the pipe would leave the servers running for good.
  QTimer::singleShot(std::chrono::seconds(timeoutS), [] {
    std::fprintf(stderr, "soak servers: stopping by themselves after their time\n");
    QCoreApplication::exit(kTimedOut);
  });
  return QCoreApplication::exec();
}

}  // namespace soak
