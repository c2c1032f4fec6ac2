// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

class Quorvane;

namespace kit {

// A BNLS server and a Battle.net chat server on 127.0.0.1 (ports chosen by the
// system) that log a Starcraft bot on the plain way, answering each request by
// its ID, and then count its chat lines as the open-source chat server does
// with its default settings: every chat packet (0x0E, slash commands and the
// "/join" included) costs one unit per started 40 bytes, stamped with the whole
// second it arrives in; the packets of the last 5 seconds are kept; when they
// reach 5 units the line is dropped with the warning "Your message quota has
// been exceeded!", and at 7 the bot is disconnected. A line over 200 bytes is
// refused without being counted. It can also drop each bot a while after it
// joins its channel. Stops by itself after `lifetimeMs`.
class QuotaServer : public QObject {
  Q_OBJECT
public:
  // Milliseconds; the server's seconds are this clock's.
  using Clock = std::function<qint64()>;

  explicit QuotaServer(int lifetimeMs = 60000, QObject* parent = nullptr);
  ~QuotaServer() override;

  quint16 bnlsPort() const { return m_bnls.serverPort(); }
  quint16 bnetPort() const { return m_bnet.serverPort(); }
  // Points a component at these servers as the Starcraft bot `user`.
  void apply(Quorvane& q, const QByteArray& user, const QByteArray& channel) const;

  void setClock(Clock clock) { m_clock = std::move(clock); }
  // Closes each bot's connection this long after it joins its channel (0: never).
  void setDropAfterJoin(int ms) { m_dropAfterJoinMs = ms; }
  // Answers every password logon (0x3A) with status 2, a wrong password.
  void setRefusePassword(bool refuse) { m_refusePassword = refuse; }

  struct Line {
    qint64 at;        // on the server's clock
    int connection;   // 1 for the first Battle.net connection, and so on
    QByteArray text;  // without the terminating zero
    bool said;        // false when refused (a warning) or disconnected for it
  };
  const QList<Line>& lines() const { return m_lines; }
  // The texts said in chat, in order, without the "/join" lines.
  QByteArrayList said() const;
  int warnings() const { return m_warnings; }
  int quotaDisconnects() const { return m_quotaDisconnects; }
  int connections() const { return m_connections; }
  int joins() const { return m_joins; }
  // Keep-alive packets (0x00) received.
  int keepAlives() const { return m_keepAlives; }

private:
  struct Client;
  void accept(QTcpServer& server, bool bnet);
  void onData(Client& c);
  void answerBNLS(Client& c, const QByteArray& message);
  void answerBnet(Client& c, const QByteArray& frame);
  void receiveChat(Client& c, const QByteArray& text);

  QTcpServer m_bnls;
  QTcpServer m_bnet;
  QList<Client*> m_clients;
  QTimer m_lifetime;
  Clock m_clock;
  int m_dropAfterJoinMs = 0;
  bool m_refusePassword = false;
  QList<Line> m_lines;
  int m_warnings = 0;
  int m_quotaDisconnects = 0;
  int m_connections = 0;
  int m_joins = 0;
  int m_keepAlives = 0;
};

}  // namespace kit
