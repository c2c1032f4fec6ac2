#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class Quorvane;

namespace kit {

// A simulated BNLS server and Battle.net chat server on 127.0.0.1 (ports chosen
// by the system) that log on any number of bots the plain way (version check,
// one CD-key, password logon, enter chat, join) by answering each request by
// its ID, not byte-exactly. Once a bot has joined its channel the server lists
// a few users and can stream chat events to every bot in chat. For load and
// soak runs; byte-exact conversations use ScriptedPeer.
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

  int botsInChat() const;
  quint64 eventsSent() const { return m_eventsSent; }

private:
  struct Client {
    QPointer<QTcpSocket> socket;
    QByteArray in;
    bool bnet = false;
    bool inChat = false;
    QByteArray name;
  };
  void accept(QTcpServer& server, bool bnet);
  void onData(Client& c);
  void answerBNLS(Client& c, const QByteArray& message);
  void answerBnet(Client& c, const QByteArray& frame);
  void tick();

  QTcpServer m_bnls;
  QTcpServer m_bnet;
  QList<Client*> m_clients;
  QTimer m_stream;
  int m_perTick = 0;
  int m_channelUsers = 5;
  quint64 m_eventsSent = 0;
};

// Points a component at the simulated servers as a Starcraft bot named `user`
// whose home channel is `channel`.
void logOnToSimServer(Quorvane& q, const QByteArray& bnls, const QByteArray& bnet, const QByteArray& user,
                      const QByteArray& channel);
void logOnToSimServer(Quorvane& q, const SimServer& server, const QByteArray& user, const QByteArray& channel);

}  // namespace kit
