// SPDX-License-Identifier: GPL-3.0-or-later
#include "console_keeper.h"

#include "event_printer.h"

#include "keeper/keeper_adapter.h"
#include "keeper/users_store_address.h"
#include "keeper/threaded_store_access.h"

#include <quorvane/event_tap.h>
#include <quorvane/quorvane.h>

#include <QDateTime>

#include <cstdio>

namespace cli {

namespace {

void sayOff(const QString& error) {
  std::fprintf(stderr, "quorvane-cli: %s; the bot runs without its keeper\n", error.toLocal8Bit().constData());
}

}  // namespace

ConsoleKeeper::ConsoleKeeper(Quorvane& component, const KeeperOptions& options)
    : m_address(QString::fromLocal8Bit(options.file)) {
  QString error;
  // The scripts' values are read and written here.
  m_store = keeper::OpenUsersStore(m_address, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  if (!m_store) {
    sayOff(error);
    return;
  }
  m_access = std::make_unique<keeper::ThreadedStoreAccess>(m_address, keeper::SqliteUsersStore::OpenMode::ExistingOnly);
  m_access->WatchChanges([this] {
    if (m_adapter) m_adapter->Refresh();
  });
  m_share = m_access->Share();
  m_keeper = std::make_unique<keeper::Keeper>(*m_share,
                                              keeper::KeeperConfig{options.trigger, options.greet, options.clanRanks},
                                              [] { return QDateTime::currentMSecsSinceEpoch(); });
  // The keeper hears the connection from the start: a logon that ends before
  // the database is read (on its thread) is caught up with once it is.
  m_adapter = std::make_unique<keeper::KeeperAdapter>(*m_keeper, component);
  QObject::connect(m_adapter.get(), &keeper::KeeperAdapter::KeeperNotice, m_adapter.get(),
                   [this](const keeper::Notice& notice) { print(notice); });
  m_keeper->Load([this](bool ok, const QString& why) {
    if (!ok) {
      // The adapter stays: an unread keeper does nothing with what it hears.
      m_failed = true;
      sayOff(why);
      if (!m_held.empty())
        std::fprintf(stderr, "quorvane-cli: %zu keeper commands typed meanwhile were not carried out\n", m_held.size());
      m_held.clear();
      return;
    }
    m_loaded = true;
    // Commands typed while the database was being read, in the order typed.
    const std::vector<QByteArray> held = std::move(m_held);
    m_held.clear();
    for (const QByteArray& line : held) m_adapter->OwnerLine(line);
  });
}

ConsoleKeeper::~ConsoleKeeper() = default;

keeper::Keeper* ConsoleKeeper::keeper() const { return m_failed ? nullptr : m_keeper.get(); }

keeper::UsersStore* ConsoleKeeper::store() const { return m_failed || !m_keeper ? nullptr : m_store.get(); }

keeper::StoreAccess* ConsoleKeeper::access() const { return m_loaded ? m_share.get() : nullptr; }

bool ConsoleKeeper::ownerLine(const QByteArray& line) {
  if (m_failed || !m_keeper) return false;
  const QByteArray& trigger = m_keeper->Config().Trigger;
  // A trigger followed by a space, or by nothing, is chat.
  if (!line.startsWith(trigger) || line.size() == trigger.size() || line.at(trigger.size()) == ' ') return false;
  // The keeper answers every command of the owner, a word it does not know too.
  if (m_loaded) return m_adapter->OwnerLine(line);
  if (m_held.empty())
    std::fprintf(stderr, "quorvane-cli: the keeper is still reading its database; commands wait for it\n");
  m_held.push_back(line);
  return true;
}

void ConsoleKeeper::print(const keeper::Notice& notice) {
  using Kind = keeper::Notice::Kind;
  if (notice.kind == Kind::Answer) {
    printLine(stdout, quorvane::formatEvent("KeeperAnswer", {notice.What}));
    return;
  }
  const QByteArray name = notice.kind == Kind::Done      ? "KeeperAction"
                          : notice.kind == Kind::Refused ? "KeeperRefused"
                                                         : "KeeperProblem";
  const QByteArray by = notice.from == keeper::Notice::From::Owner ? QByteArray("owner") : notice.Asker;
  printLine(stdout, quorvane::formatEvent(name, {notice.What, notice.For, by}));
}

}  // namespace cli
