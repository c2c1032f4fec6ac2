// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A keeper wired to a component with its send queue on, against the simulated
// chat server counting as the open-source server does. The component, the
// keeper and the server share one clock the test moves to each time the queue
// is due, so minutes of removals take no minutes.

#include "component/quorvane_private.h"
#include "keeper/keeper_adapter.h"
#include "keeper/sqlite_users_store.h"
#include "kit/wait.h"
#include "simulation/sim_server.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

inline bool isRemoval(const QByteArray& line) { return line.startsWith("/ban ") || line.startsWith("/kick "); }

struct ChannelOnServer {
  qint64 now = 1'750'000'000'000;  // milliseconds; the keeper reads it as the time of day too
  simulation::SimServer server;
  QTemporaryDir dir;
  std::unique_ptr<keeper::SqliteUsersStore> store;
  std::unique_ptr<keeper::Keeper> keeper;
  Quorvane q;
  QuorvanePrivate& d = QuorvanePrivate::get(q);
  std::unique_ptr<keeper::KeeperAdapter> adapter;
  QByteArrayList handedOver;  // every line the queue let go, in order
  QList<keeper::Notice> notices;
  int joinsSeen = 0;
  int linesSeen = 0;
  int answers = 0;  // the server's info and error lines, one for each removal
  int disconnects = 0;

  // fill writes the users database, at `now`, before the keeper reads it.
  ChannelOnServer(bool fullOperator, const std::function<void(keeper::UsersStore&, qint64 now)>& fill) {
    server.setChannelUsers(0);
    server.setFloodQuota(true);
    server.setClock([this] { return now; });
    if (fullOperator) server.setOperator("Warden");
    QString error;
    store = keeper::SqliteUsersStore::Open(dir.filePath("users.db"),
                                           keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
    EXPECT_TRUE(store) << error.toStdString();
    if (store) fill(*store, now);
    keeper = std::make_unique<keeper::Keeper>(*store, keeper::KeeperConfig{}, [this] { return now; });
    EXPECT_TRUE(keeper->Load(&error)) << error.toStdString();

    d.online.clock = [this] { return now; };
    q.setSendQueue(true);
    logOnToSimServer(q, server, "Warden", "Keep");
    adapter = std::make_unique<keeper::KeeperAdapter>(*keeper, q);
    QObject::connect(&q, &Quorvane::QueuedLineSent, [this](const QByteArray& line) { handedOver.append(line); });
    QObject::connect(&q, &Quorvane::UserJoins, [this] { ++joinsSeen; });
    QObject::connect(&q, &Quorvane::UserTalk, [this] { ++linesSeen; });
    QObject::connect(&q, &Quorvane::ServerInfo, [this] { ++answers; });
    QObject::connect(&q, &Quorvane::ServerError, [this] { ++answers; });
    QObject::connect(&q, &Quorvane::BnetDisconnected, [this] { ++disconnects; });
    QObject::connect(adapter.get(), &keeper::KeeperAdapter::KeeperNotice,
                     [this](const keeper::Notice& notice) { notices.append(notice); });
  }

  // Until the server has every line sent, and the bot every answer to a removal.
  bool settle() {
    return waitUntil(
        [&] {
          const qsizetype removals = std::count_if(handedOver.begin(), handedOver.end(), isRemoval);
          return server.lines().size() == 1 + handedOver.size() && answers >= removals;
        },
        10000);
  }

  // Moves the clock on to `until`, through each time the queue is due.
  void runUntil(qint64 until) {
    for (;;) {
      ASSERT_TRUE(settle());
      const std::optional<qint64> due = d.session.sendQueue.due(now);
      if (!due || *due > until) break;
      now = *due;
      ASSERT_TRUE(quorvane::drainSendQueue(d));
    }
    now = std::max(now, until);
    ASSERT_TRUE(settle());
  }
};
