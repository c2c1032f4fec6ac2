// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "child_servers.h"
#include "paste_ledger.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Quorvane;

namespace keeper {
class Keeper;
class KeeperAdapter;
class StoreAccess;
class ThreadedStoreAccess;
}  // namespace keeper

namespace quorvane {
class LogonPacer;
class Reconnector;
}  // namespace quorvane

namespace soak {

// One bot of the soak, as a host runs it to stay online: a component with its
// send queue and keep-alive on, a reconnector that takes its turns from the
// shared logon pacer, and a keeper on the shared users database. It tells the
// ledger what its component writes, and keeps what the soak's rows need.
class SoakBot : public QObject {
  Q_OBJECT
public:
  static const QByteArray kHomeChannel;
  static constexpr int kKeepAliveS = 20;
  static constexpr int kLogonTimeoutS = 60;

  SoakBot(int number, int server, const ChildServers::Address& address, quorvane::LogonPacer& pacer,
          PasteLedger& ledger);
  ~SoakBot() override;

  // Starts the keeper on its share of the users database's thread (which
  // must outlive the bot); it reads the database there and acts once read. A
  // database that cannot be read is one of the bot's problems.
  void openKeeper(keeper::ThreadedStoreAccess& access);
  // The database changed: the keeper reads it again.
  void refreshKeeper();
  // Asks the pacer for the first logon.
  void start();

  int number() const { return m_number; }
  int server() const { return m_server; }
  const QByteArray& name() const { return m_name; }

  // Queues the period's paste.
  void paste(int period, int lines);

  bool inChannel() const { return m_inChannel; }
  // The server dropped everyone: the next time the bot is back in its channel is noted.
  void serverDropped();
  std::optional<qint64> backAt() const { return m_backAt; }

  // Whether the keeper has read its database and its list shows `name` at
  // `rank` (nothing: no entry of that name).
  bool keeperShows(const QByteArray& name, std::optional<int> rank) const;

  PasteLedger::BotNow now() const;
  int queueWaiting() const { return m_waiting; }
  quint64 talkEvents() const { return m_talkEvents; }
  // The keeper's Problem notices, a reconnector that gave up, a full queue, a bad frame.
  const QByteArrayList& problems() const { return m_problems; }

signals:
  // A logon began (its BNLS connection is being opened): the host's side of the pacing.
  void logonStarted(int server);

private:
  void problem(const QByteArray& what);

  int m_number;
  int m_server;
  QByteArray m_name;
  PasteLedger& m_ledger;
  quorvane::LogonPacer& m_pacer;
  std::unique_ptr<Quorvane> m_component;
  quorvane::Reconnector* m_reconnector = nullptr;  // owned by the component
  std::unique_ptr<keeper::StoreAccess> m_share;    // outlives the keeper
  std::unique_ptr<keeper::Keeper> m_keeper;
  std::unique_ptr<keeper::KeeperAdapter> m_adapter;
  bool m_inChannel = false;
  std::optional<qint64> m_backAt;
  bool m_awaitingLoss = false;  // the server dropped everyone, and the bot has not yet seen it
  quint64 m_connection = 0;
  int m_waiting = 0;
  quint64 m_talkEvents = 0;
  QByteArrayList m_problems;
};

}  // namespace soak
