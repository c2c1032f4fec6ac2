// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/pg_connection.h"
#include "keeper/script_values.h"
#include "keeper/sqlite_users_store.h"
#include "keeper/users_store.h"

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QTimer;

namespace keeper {

// The users database on a PostgreSQL server that the bots of several machines
// share, reached through a libpq address ("postgresql://USER@HOST/DB?...").
// The same tables and rules as a SQLite file (pg_users_schema.h); each change
// is one transaction, confirmed once committed.
//
// Every change to the entries, bans, mail or rules notifies the other connections
// (LISTEN/NOTIFY, from a trigger): ChangedElsewhere reads what arrived, and
// WatchChanges calls back as it arrives, with no polling.
//
// When the server cannot be reached or drops the connection, every call fails
// with one line ("Users database HOST/DB: the server cannot be reached: ...")
// and the store connects again by itself, after 1 s, then waiting twice as
// long each time up to 30 s. Once back, it reports a change elsewhere: what
// was missed meanwhile must be read again. A wrong password or a database that
// is not ours is refused with one line; no line ever holds the password.
// Used from one thread, the one it was opened on.
class PgUsersStore final : public UsersStore, public ScriptValues {
public:
  static constexpr int kFirstRetryMs = 1000;
  static constexpr int kLastRetryMs = 30000;

  // The store, or null with the reason in *error ("Users database HOST/DB: REASON").
  // CreateIfMissing makes the tables in an empty database; ExistingOnly wants them there.
  static std::unique_ptr<PgUsersStore> Open(const QString& address, SqliteUsersStore::OpenMode mode, QString* error);
  ~PgUsersStore() override;
  PgUsersStore(const PgUsersStore&) = delete;
  PgUsersStore& operator=(const PgUsersStore&) = delete;

  // HOST/DB, as the lines name the database.
  const QString& Name() const { return name_; }

  bool Load(UsersSnapshot* snapshot, QString* error) override;
  bool PutEntry(const Entry& entry, QString* error) override;
  bool RemoveEntry(const QByteArray& name, const QByteArray& by, bool* removed, QString* error) override;
  bool PutBan(const Ban& ban, QString* error) override;
  bool RemoveBan(const QByteArray& channel, const QByteArray& name, const QByteArray& by, bool* removed,
                 QString* error) override;
  bool AddMail(Mail* mail, QString* error) override;
  bool ClaimMail(qint64 id, qint64 until, qint64 now, bool* claimed, QString* error) override;
  bool ReleaseMail(qint64 id, QString* error) override;
  bool TakeMail(qint64 id, bool* taken, QString* error) override;
  bool PutRule(Rule* rule, QString* error) override;
  bool RemoveRule(qint64 id, const QByteArray& by, bool* removed, QString* error) override;
  bool AddHistory(HistoryRow* row, QString* error) override;
  bool ReadHistory(const QByteArray& name, int limit, std::vector<HistoryRow>* rows, QString* error) override;
  void RecordAs(bool record, const QByteArray& bot) override;
  // How many rows the history keeps (kHistoryRows from Open).
  void SetHistoryRows(int rows);
  bool ChangedElsewhere() override;
  bool WatchChanges(std::function<void()> changed) override;
  bool ClaimVoice(const QByteArray& channel, const QByteArray& bot, bool operatorStatus, qint64 until, qint64 now,
                  QByteArray* holder, QString* error) override;
  bool ReleaseVoice(const QByteArray& channel, const QByteArray& bot, QString* error) override;
  qint64 Generation() override;
  qint64 LoadedGeneration() override { return commits_ + othersLoaded_; }
  ScriptValues* Values() override { return this; }

  bool GetValue(const QString& script, const QString& key, QString* value, bool* found, QString* error) override;
  bool PutValue(const QString& script, const QString& key, const QString& value, QString* error) override;
  bool RemoveValue(const QString& script, const QString& key, QString* error) override;
  bool ValueUsage(const QString& script, qint64* keys, qint64* bytes, QString* error) override;
  bool AllValues(std::vector<Stored>* values, QString* error) override;

private:
  PgUsersStore(QString address, QString name);

  // Connects, checks the tables and listens; on false *reason says why and
  // *unreachable whether it is worth trying again later.
  bool Connect(SqliteUsersStore::OpenMode mode, QString* reason, bool* unreachable);
  // Connected, or connects again once the wait after the last try is over.
  bool Reachable(QString* error);
  void Reconnect();
  void Lost(const QString& reason);
  // Reads notices that arrived; tells the watcher of others' changes.
  void TakeNotices();
  // Counts the notices heard during a Load; the Load is up to date with them
  // when what it read (saw; null: it failed) saw every one.
  struct Seen;
  void EndLoad(const Seen* saw);
  // Runs one statement; a change counts toward the generation once committed.
  bool Run(const char* sql, const PgParams& params, PgResult* result, bool change, QString* error);
  QString Describe(const QString& reason) const;
  // Runs the statements of body in one transaction; a change counts once committed.
  template <typename Body>
  bool Transaction(Body&& body, bool change, QString* error);
  // Adds the row to the history and drops the oldest beyond the bound.
  bool Record(HistoryRow* row, QString* error);
  // Records a change of this store's own, unless told to record none.
  bool RecordChange(const QByteArray& action, const QByteArray& actor, const QByteArray& target,
                    const QByteArray& channel, const QByteArray& why, QString* error);
  void Announce();
  void ArmWatch();

  // The transactions whose changes a Load saw: a notice of one of them heard
  // during that Load is no news to it (it is to keepers sharing this store
  // that loaded before, so it still counts).
  struct Seen {
    bool valid = false;
    qint64 xmin = 0;
    qint64 xmax = 0;
    std::vector<qint64> running;
    bool Sees(qint64 xid) const;
  };

  QString address_;
  QString name_;
  PgConnection db_;
  QString down_;  // why the server cannot be reached; empty while connected
  QElapsedTimer sinceTry_;
  int retryMs_ = kFirstRetryMs;
  qint64 commits_ = 0;       // this store's own changes
  qint64 others_ = 0;        // others' changes heard of, and reconnections
  qint64 othersLoaded_ = 0;  // others_ the last Load is up to date with
  qint64 announced_ = 0;     // others_ when the watcher was last called
  // Notices heard while a Load reads: counted once it ends, and judged against what it saw.
  bool loading_ = false;
  std::vector<qint64> heardDuringLoad_;
  std::function<void()> changed_;
  std::unique_ptr<QObject> watch_;  // the socket's notifier and the retry timer
  QTimer* retry_ = nullptr;         // owned by watch_
  bool record_ = true;
  QByteArray bot_;
  int historyRows_ = kHistoryRows;
};

}  // namespace keeper
