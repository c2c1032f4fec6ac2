// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/sqlite_users_store.h"
#include "keeper/store_access.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace keeper {

// The users database on a worker thread of its own: the store is opened there,
// every job runs there, one at a time and in order, and each then() comes back
// through the event loop of the thread that made this object (the caller's
// thread), so that neither waits for the file nor for another writer.
// Destroying it waits for the job under way, drops those still waiting (but
// for RunDetached's: they run first) and every then() not yet delivered, and
// closes the store on its thread.
// Several keepers (bots) share one, each through its own Share().
//
// What a host calls: one ThreadedStoreAccess per file for the whole program,
// made on the thread that runs the connections and the window; one Share() per
// keeper, handed to it as its StoreAccess and destroyed before the
// ThreadedStoreAccess (with or before the keeper).
class ThreadedStoreAccess final : public StoreAccess {
public:
  // A writer that holds the file longer is waited for up to this long (on the
  // worker, where waiting freezes nothing) before the change fails: SQLite's own
  // writes take milliseconds, so this rides out a slow disk or another
  // program's long transaction and still reports a lock that is never let go.
  static constexpr int kBusyTimeoutMs = 10000;
  // How often a store that cannot watch its changes is looked at.
  static constexpr int kPollMs = 5000;

  // Starts the thread and opens the store the address names there, as
  // OpenUsersStore would (a SQLite file or a PostgreSQL server); then
  // opened(error) on the caller's thread: empty when the store is open, else
  // the very line opening gives. Jobs may be given at once: they run
  // after the open. Where it failed, each job gets a store whose every call
  // fails with that line (and which keeps no script values).
  ThreadedStoreAccess(const QString& address, SqliteUsersStore::OpenMode mode,
                      std::function<void(const QString& error)> opened = {});
  ~ThreadedStoreAccess() override;
  ThreadedStoreAccess(const ThreadedStoreAccess&) = delete;
  ThreadedStoreAccess& operator=(const ThreadedStoreAccess&) = delete;

  // From the thread that made this object.
  void Run(std::function<void(UsersStore&)> job, std::function<void()> then) override;

  // A StoreAccess for one keeper on this thread and store. Its jobs get a
  // SharedStoreView: ChangedElsewhere tells this keeper of every change it has
  // not loaded, another keeper's through the same store included. Destroyed,
  // it waits for its job under way and drops its waiting jobs and then()s;
  // the others' go on. It must not outlive this object.
  std::unique_ptr<StoreAccess> Share();

  // Calls changed on this object's thread soon after the entries, bans or mail
  // changed: through this store (any keeper's or the host's own job: the
  // others sharing it must hear of it) or elsewhere (the store's watch; a
  // file lost or replaced too), one call for a burst. Where the store cannot
  // watch, it is looked at every kPollMs instead (one look for all keepers).
  // Claims of a voice call nothing. Set once.
  void WatchChanges(std::function<void()> changed);

private:
  struct Worker;
  class Client;
  std::unique_ptr<QObject> context_;  // then() is delivered to it; gone, none is
  std::unique_ptr<Worker> worker_;
};

}  // namespace keeper
