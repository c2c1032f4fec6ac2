#pragma once

#include "simulation/channel_life.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

class Quorvane;

namespace simulation {

// A simulated BNLS server and Battle.net chat server on 127.0.0.1 (ports chosen
// by the system) that log on any number of bots the plain way (version check,
// one CD-key, password logon, enter chat, join) by answering each request by
// its ID, not byte-exactly.
//
// By default a joining bot finds a few users, and the server can stream talk
// events to every bot in chat: for load and soak runs. With its channel life
// started, the channel is a lively one instead (see ChannelLife): the bots see
// each other come and talk, emotes come back to their sender, whispers are
// answered, users answer a bot that names them, and profile keys (packet 0x26)
// are answered and kept (packet 0x27).
class SimServer : public QObject {
  Q_OBJECT
public:
  explicit SimServer(QObject* parent = nullptr);
  ~SimServer() override;

  quint16 bnlsPort() const { return m_bnls.serverPort(); }
  quint16 bnetPort() const { return m_bnet.serverPort(); }

  // Sends `perTick` talk events to every bot in chat every `intervalMs`.
  void startStream(int intervalMs, int perTick);
  void stopStream();

  // How many other users a joining bot finds in its channel (5 unless set).
  void setChannelUsers(int n) { m_channelUsers = n; }

  // Makes the channel lively: something happens about every `intervalMs`.
  void startChannelLife(int intervalMs, quint32 seed = 1);
  const ChannelLife* channelLife() const { return m_life.get(); }

  int botsInChat() const;
  quint64 eventsSent() const { return m_eventsSent; }

private:
  struct Client {
    QPointer<QTcpSocket> socket;
    QByteArray in;
    bool bnet = false;
    bool inChat = false;
    QByteArray name;
    QByteArray product = "RATS";  // in wire order, as packet 0x50 names it
  };
  void accept(QTcpServer& server, bool bnet);
  void onData(Client& c);
  void answerBNLS(Client& c, const QByteArray& message);
  void answerBnet(Client& c, const QByteArray& frame);
  void joinChannel(Client& c, const QByteArray& channel);
  void chatLine(Client& c, const QByteArray& line);
  void answerProfile(Client& c, const QByteArray& frame);
  void writeProfile(const QByteArray& frame);
  void toBotsInChat(const QByteArray& bytes, const Client* except = nullptr);
  void later(const Happening& happening, const QByteArray& botName);
  void send(const Happening& happening, Client* onlyTo);
  QByteArray statstringOf(const Client& c) const;
  void tick();
  void live();

  QTcpServer m_bnls;
  QTcpServer m_bnet;
  QList<Client*> m_clients;
  QTimer m_stream;
  QTimer m_lifeTimer;
  std::unique_ptr<ChannelLife> m_life;
  int m_perTick = 0;
  int m_channelUsers = 5;
  quint64 m_eventsSent = 0;
};

// Points a component at the simulated servers as a Starcraft bot named `user`
// whose home channel is `channel`.
void logOnToSimServer(Quorvane& q, const QByteArray& bnls, const QByteArray& bnet, const QByteArray& user,
                      const QByteArray& channel);
void logOnToSimServer(Quorvane& q, const SimServer& server, const QByteArray& user, const QByteArray& channel);

}  // namespace simulation
