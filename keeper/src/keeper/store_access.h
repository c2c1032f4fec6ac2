// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/users_store.h"

#include <functional>

namespace keeper {

// Where the keeper's reads and writes of the users database run. Run executes
// job with the store where the store lives (a worker thread, or at once), then
// then() on the caller's thread. then is dropped, never called, once the
// StoreAccess is destroyed. Jobs run one at a time, in the order given.
// A job reaches the values of user scripts through UsersStore::Values().
class StoreAccess {
public:
  virtual ~StoreAccess() = default;
  virtual void Run(std::function<void(UsersStore&)> job, std::function<void()> then) = 0;
  // A job that runs even when this StoreAccess is destroyed before it gets its
  // turn: what a keeper does on its way out (giving up its voice).
  virtual void RunDetached(std::function<void(UsersStore&)> job) { Run(std::move(job), {}); }
};

// Runs both at once, on the caller's thread: for tests and the keeper's table tests.
class ImmediateStoreAccess final : public StoreAccess {
public:
  explicit ImmediateStoreAccess(UsersStore& store) : store_(store) {}
  void Run(std::function<void(UsersStore&)> job, std::function<void()> then) override {
    if (job) job(store_);
    if (then) then();
  }

private:
  UsersStore& store_;
};

}  // namespace keeper
