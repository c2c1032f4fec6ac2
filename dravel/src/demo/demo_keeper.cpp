// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/demo_keeper.h"

#include <keeper/sqlite_users_store.h>

#include <simulation/sim_server.h>

#include <QDateTime>
#include <QTimer>

#include <iterator>

namespace dravel {

namespace {

// What the regular asks for, in turn.
const char* const kCommands[] = {".say Welcome to Town Square, everyone!", ".whoami", ".find *spam*"};

}  // namespace

bool DemoKeeper::seed(const QString& usersDatabase) {
  QString error;
  auto store =
      keeper::SqliteUsersStore::Open(usersDatabase, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  if (!store) return false;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const keeper::Entry entries[] = {
      {kRegular, 60, false, false, {}, "Rowan", now},
      {"Brisa", 90, true, false, {}, "Rowan", now},
      {"Sable", 80, true, false, {}, "Rowan", now},
      {"*spam*", 0, false, true, "advertising", "Rowan", now},
  };
  for (const keeper::Entry& e : entries)
    if (!store->PutEntry(e, &error)) return false;
  return true;
}

DemoKeeper::DemoKeeper(simulation::SimServer& server, QByteArray channel, std::function<bool()> ready, QObject* parent)
    : QObject(parent), server_(server), channel_(std::move(channel)), ready_(std::move(ready)) {
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &DemoKeeper::happen);
  timer->start(kInterval);
}

void DemoKeeper::happen() {
  if (!ready_()) return;
  const int step = step_++;
  if (step % 2 == 0) {
    // An unwanted user, a new name each time (the last one is banned here).
    const QByteArray name = "BuyGold_spam" + QByteArray::number(step / 2 + 1);
    server_.userJoins(channel_, {name, 0, 90, "RATS 0 0 0 0 0 0 0 0 RATS"});
    return;
  }
  server_.userTalks(channel_, kRegular, kCommands[(step / 2) % std::size(kCommands)]);
}

}  // namespace dravel
