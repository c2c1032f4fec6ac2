// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli_options.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class Quorvane;

namespace keeper {
class KeeperAdapter;
class Keeper;
struct Notice;
class UsersStore;
class StoreAccess;
class ThreadedStoreAccess;
}  // namespace keeper

namespace cli {

// The console's keeper: the users database named by --keeper (a file, made
// when missing, or a postgresql:// address), one keeper on the component, and its notices printed as event
// lines:
//   KeeperAction  WHAT  FOR  BY     something the keeper did
//   KeeperRefused WHAT  FOR  BY     a command it did not carry out, and why
//   KeeperProblem WHAT  FOR  BY     the database failed; nothing was changed
//   KeeperAnswer  TEXT              its answer to a command typed here
// FOR is the user acted on, BY who asked ("owner" for a line typed here; empty
// when the keeper acted on sight).
class ConsoleKeeper {
public:
  // Opens the database and reads it on the database's own thread; the keeper
  // is active once it is read. When it cannot be opened or read, says so on
  // standard error in one line and stays off; the file is left as it was.
  ConsoleKeeper(Quorvane& component, const KeeperOptions& options);
  ~ConsoleKeeper();

  bool active() const { return m_loaded; }
  // Unless the database failed: the keeper (inactive until the database is
  // read), and the database as the scripts' values use it.
  keeper::Keeper* keeper() const;
  keeper::UsersStore* store() const;
  // The database as --keeper names it (a file or an address), for the scripts' values.
  const QString& address() const { return m_address; }
  // While active: the keeper's share of the database's own thread (one for the
  // program, whatever bots it runs), where its reads and writes are to run.
  keeper::StoreAccess* access() const;

  // A line typed on standard input. True when it was for the keeper (it begins
  // with the trigger and a word): it is not sent to the server. Until the
  // keeper has read its database such lines wait, and run once it has.
  bool ownerLine(const QByteArray& line);

private:
  void print(const keeper::Notice& notice);

  QString m_address;
  std::unique_ptr<keeper::UsersStore> m_store;
  std::unique_ptr<keeper::ThreadedStoreAccess> m_access;  // outlives the share
  std::unique_ptr<keeper::StoreAccess> m_share;           // the keeper's; outlives the keeper
  std::unique_ptr<keeper::Keeper> m_keeper;
  std::unique_ptr<keeper::KeeperAdapter> m_adapter;
  bool m_loaded = false;           // the keeper has read the database
  std::vector<QByteArray> m_held;  // owner commands typed before that
  bool m_failed = false;
};

}  // namespace cli
