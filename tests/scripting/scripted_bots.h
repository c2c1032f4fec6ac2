// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Bots on the simulated servers, each a real component, with a script host
// over them; the scripts are files written into a folder of the test's own.
// The server's clock moves ten seconds at each chat packet, so its flood quota
// never warns and every line a bot sends is recorded.

#include "kit/printers.h"
#include "kit/wait.h"
#include "keeper/keeper.h"
#include "keeper/keeper_adapter.h"
#include "keeper/sqlite_users_store.h"
#include "scripting/script_host.h"
#include "simulation/sim_server.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace scripting_test {

inline const simulation::SimUser kVisitor{"", 0, 30, "RATS 0 0 0 0 0 0 0 0 RATS"};
inline simulation::SimUser visitor(const QByteArray& name, const QByteArray& statstring = kVisitor.statstring) {
  simulation::SimUser user = kVisitor;
  user.name = name;
  user.statstring = statstring;
  return user;
}

struct ScriptedBots {
  qint64 serverTime = 0;
  simulation::SimServer server;
  QTemporaryDir dir;
  std::unique_ptr<keeper::SqliteUsersStore> store;  // with a database; the runner opens the same file
  std::unique_ptr<scripting::ScriptHost> host;
  int limitMs = 250;
  struct Bot {
    std::unique_ptr<Quorvane> component;
    std::unique_ptr<keeper::Keeper> keeper;
    std::unique_ptr<keeper::KeeperAdapter> adapter;
    int disconnects = 0;
  };
  std::map<int, Bot> bots;
  QList<scripting::ScriptMessage> messages;

  // With a database: the users database in the folder, as a keeper keeps it.
  explicit ScriptedBots(bool database = false, int limit = 250) : limitMs(limit) {
    server.setChannelUsers(0);
    server.setFloodQuota(true);
    server.setClock([this] { return serverTime += 10'000; });
    if (database) openStore();
    startHost();
  }

  void openStore() {
    QString error;
    store = keeper::SqliteUsersStore::Open(dir.filePath("users.db"),
                                           keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    EXPECT_TRUE(store) << error.toStdString();
  }

  // A new host, as after a restart of the program: the bots are given to it again.
  void startHost(scripting::ScriptHost::Options options = {}) {
    options.storageFile = store ? store->FileName() : QString();
    options.limitMs = limitMs;
    host = std::make_unique<scripting::ScriptHost>(options);
    QObject::connect(host.get(), &scripting::ScriptHost::message,
                     [this](const scripting::ScriptMessage& m) { messages.append(m); });
    QObject::connect(host.get(), &scripting::ScriptHost::loaded, [this](int count, int) { loadedCount = count; });
    for (auto& [id, bot] : bots) {
      host->addBot(id, *bot.component);
      if (bot.keeper) host->setKeeper(id, bot.keeper.get());
    }
  }

  // Loads the files and waits until the runner has: how many loaded, -1 when it never said.
  int load(const QStringList& files) {
    loadedCount = -1;
    host->load(files);
    waitUntil([&] { return loadedCount >= 0; }, 30000);
    return loadedCount;
  }
  int loadedCount = -1;

  QString write(const QString& name, const QByteArray& source) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(source);
    return file.fileName();
  }

  // A bot in chat in `channel`; with `keeper`, it keeps its channel with the database.
  Quorvane& addBot(int id, const QByteArray& name, const QByteArray& channel, bool withKeeper = false) {
    Bot& bot = bots[id];
    bot.component = std::make_unique<Quorvane>();
    Quorvane& q = *bot.component;
    simulation::logOnToSimServer(q, server, name, channel);
    QObject::connect(&q, &Quorvane::BnetDisconnected, [&bot] { ++bot.disconnects; });
    if (withKeeper) {
      bot.keeper = std::make_unique<keeper::Keeper>(*store, keeper::KeeperConfig{},
                                                    [] { return QDateTime::currentMSecsSinceEpoch(); });
      QString error;
      EXPECT_TRUE(bot.keeper->Load(&error)) << error.toStdString();
      bot.adapter = std::make_unique<keeper::KeeperAdapter>(*bot.keeper, q);
      host->setKeeper(id, nullptr);
    }
    host->addBot(id, q);
    if (bot.keeper) host->setKeeper(id, bot.keeper.get());
    q.Connect();
    EXPECT_TRUE(waitUntil([&] { return server.isInChannel(channel, name); }, 10000));
    return q;
  }

  QStringList texts(scripting::ScriptMessage::Kind kind) const {
    QStringList list;
    for (const scripting::ScriptMessage& m : messages) {
      if (m.kind == kind) list.append(m.text);
    }
    return list;
  }
  QStringList printed() const { return texts(scripting::ScriptMessage::Kind::Print); }
  QStringList problems() const { return texts(scripting::ScriptMessage::Kind::Problem); }
  bool prints(const QString& text, int ms = 10000) {
    return waitUntil([&] { return printed().contains(text); }, ms);
  }

  // What the bots sent the server, in order.
  QByteArrayList said() const {
    QByteArrayList lines;
    for (const simulation::SimServer::Line& line : server.lines()) lines.append(line.text);
    return lines;
  }
  bool sends(const QByteArray& line, int ms = 10000) {
    return waitUntil([&] { return said().contains(line); }, ms);
  }
};

}  // namespace scripting_test
