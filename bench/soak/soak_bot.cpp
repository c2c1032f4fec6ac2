// SPDX-License-Identifier: GPL-3.0-or-later
#include "soak_bot.h"

#include "event_wait.h"

#include "keeper/keeper_adapter.h"
#include "keeper/threaded_store_access.h"
#include "simulation/sim_server.h"

#include <quorvane/logon_pacer.h>
#include <quorvane/quorvane.h>
#include <quorvane/reconnector.h>

#include <QDateTime>

namespace soak {

const QByteArray SoakBot::kHomeChannel = "Soak";

// The name is "soak" and the number padded to three digits: bot 7 is "soak007".
SoakBot::SoakBot(int number, int server, const ChildServers::Address& address, quorvane::LogonPacer& pacer,
                 PasteLedger& ledger)
    : m_number(number),
      m_server(server),
      m_name("soak" + QByteArray::number(number).rightJustified(3, '0')),
      m_ledger(ledger),
      m_pacer(pacer),
      m_component(std::make_unique<Quorvane>()) {
  Quorvane& q = *m_component;
  simulation::logOnToSimServer(q, address.bnls, address.bnet, m_name, kHomeChannel);
  q.setSendQueue(true);
  q.setKeepAlive(kKeepAliveS);
  q.setLogonTimeout(kLogonTimeoutS);
  m_reconnector = new quorvane::Reconnector(&q);
  m_reconnector->setLogonPacer(&pacer);

  connect(&q, &Quorvane::JoinedChannel, this, [this](const QByteArray& channel, qint32, bool) {
    // The channel is compared without case. Joining any other channel clears m_inChannel.
    m_inChannel = channel.compare(kHomeChannel, Qt::CaseInsensitive) == 0;
    // m_backAt is set once per drop, on the first join after the bot noticed the loss, so a join
    // still on the old connection does not count.
    if (m_inChannel && !m_backAt && !m_awaitingLoss) m_backAt = steadyMs();
  });
  // Each logon and each lost connection starts a new connection number: a line
  // written before it went out on a connection that is gone.
  auto gone = [this] {
    m_inChannel = false;
    m_awaitingLoss = false;
    // The number can rise more than once for one loss (error, then disconnect). Only the fact that
    // it changed matters to the ledger.
    ++m_connection;
  };
  connect(&q, &Quorvane::BNLSConnecting, this, [this, gone] {
    gone();
    emit logonStarted(m_server);
  });
  connect(&q, &Quorvane::BnetDisconnected, this, gone);
  connect(&q, &Quorvane::BnetError, this, gone);
  connect(&q, &Quorvane::QueuedLineSent, this,
          [this](const QByteArray& line) { m_ledger.written(m_number, line, m_connection); });
  connect(&q, &Quorvane::SendQueueChanged, this, [this](qint32 waiting) { m_waiting = waiting; });
  connect(&q, &Quorvane::UserTalk, this, [this] { ++m_talkEvents; });
  connect(&q, &Quorvane::SendQueueFull, this, [this] { problem("its send queue was full"); });
  connect(&q, &Quorvane::InvalidFrame, this, [this](const QByteArray& what) { problem(what); });
  connect(m_reconnector, &quorvane::Reconnector::GaveUp, this,
          [this](const QByteArray& reason, const QByteArray&) { problem("the reconnector gave up: " + reason); });
}

SoakBot::~SoakBot() {
  // The adapter goes first, then the component. Both go before the keeper and its share, which
  // member order alone would destroy ahead of the component.
  m_adapter.reset();
  m_component.reset();
}

void SoakBot::openKeeper(keeper::ThreadedStoreAccess& access) {
  m_share = access.Share();
  // The keeper is given wall-clock milliseconds, not the steady clock the soak times with.
  m_keeper = std::make_unique<keeper::Keeper>(*m_share, keeper::KeeperConfig{},
                                              [] { return QDateTime::currentMSecsSinceEpoch(); });
  // The keeper hears the connection from the start and catches up once the database is read.
  m_adapter = std::make_unique<keeper::KeeperAdapter>(*m_keeper, *m_component);
  connect(m_adapter.get(), &keeper::KeeperAdapter::KeeperNotice, this, [this](const keeper::Notice& notice) {
    if (notice.kind == keeper::Notice::Kind::Problem) problem("keeper: " + notice.What);
  });
  // The load reports back through this callback. A failure becomes a problem.
  m_keeper->Load([this](bool ok, const QString& error) {
    if (!ok) problem("keeper: " + error.toUtf8());
  });
}

void SoakBot::refreshKeeper() {
  // Before openKeeper there is no adapter, and this does nothing.
  if (m_adapter) m_adapter->Refresh();
}

// The first logon waits for the shared pacer's turn like any reconnect.
void SoakBot::start() { m_pacer.Connect(m_component.get()); }

void SoakBot::paste(int period, int lines) {
  for (int line = 1; line <= lines; ++line) {
    const QByteArray text = PasteLedger::lineText(m_number, period, line);
    // Each line is entered in the ledger before the component gets it, so a later write report
    // finds it.
    m_ledger.queued(m_number, period, text);
    m_component->Send(text);
  }
}

void SoakBot::serverDropped() {
  m_backAt.reset();
  // m_awaitingLoss stays set until gone runs for this bot.
  m_awaitingLoss = true;
}

bool SoakBot::keeperShows(const QByteArray& name, std::optional<int> rank) const {
  // A keeper not yet active shows nothing, so the bot counts as behind.
  if (!m_keeper || !m_keeper->Active()) return false;
  const keeper::Entry* entry = m_keeper->Users().Find(name);
  // With an entry, only its rank decides. Without one, it shows only when rank is empty: rank 3
  // against entry rank 3 is true, and no entry against nothing is true.
  return entry ? rank == entry->Rank : !rank;
}

PasteLedger::BotNow SoakBot::now() const { return {m_connection, m_waiting}; }

void SoakBot::problem(const QByteArray& what) { m_problems.append(m_name + ": " + what); }

}  // namespace soak
