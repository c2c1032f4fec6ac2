// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/script_values.h"
#include "keeper/users_file_check.h"
#include "keeper/users_store.h"

#include <QString>

#include <functional>
#include <memory>

class QFileSystemWatcher;
class QTimer;
struct sqlite3;

namespace keeper {

// The users database: one SQLite file that several bots and processes share.
// It runs in write-ahead-log mode with full syncing, so a change is on disk
// when its transaction commits, and waits up to BusyTimeoutMs for another
// writer. Its layout carries a version (PRAGMA user_version); a file of an
// older version is upgraded when opened.
//
// A file that is not a users database of ours (not SQLite at all, another
// program's database, a newer version than this program knows, unreadable) is
// refused with one line naming the file and the reason, and is left exactly as
// it was: nothing is written to a file before it has been read as ours.
// It keeps the values of user scripts too (ScriptValues).
//
// A change is confirmed only once it is committed into the file that the path
// names, and that file is still a whole users database of ours: a file
// deleted, renamed over, overwritten in place, or whose -wal or -shm was
// deleted while the store was open fails every change, Load and a check of
// ChangedElsewhere with one line naming the file and what happened
// (UsersFileCheck: a few stat calls and a header read per change).
//
// Claims of a channel's voice and the history are not changes to the users:
// the store counts its changes to entries, bans, mail and rules in the file
// (a revision), and
// ChangedElsewhere, Generation and WatchChanges look at that count alone.
class SqliteUsersStore final : public UsersStore, public ScriptValues {
public:
  enum class OpenMode {
    ExistingOnly,     // a missing file is an error
    CreateIfMissing,  // a missing file is made, with the current layout
  };

  static constexpr int kSchemaVersion = 6;
  static constexpr int kBusyTimeoutMs = 3000;
  // Stored in the file's header (PRAGMA application_id) to recognise our files.
  static constexpr qint32 kApplicationId = 0x51564B50;
  // How long a watch lets a burst of writes settle before it looks.
  static constexpr int kSettleMs = 50;

  // The store, or null with the reason in *error ("Users database FILE: REASON").
  static std::unique_ptr<SqliteUsersStore> Open(const QString& fileName, OpenMode mode, QString* error);

  ~SqliteUsersStore() override;
  SqliteUsersStore(const SqliteUsersStore&) = delete;
  SqliteUsersStore& operator=(const SqliteUsersStore&) = delete;

  const QString& FileName() const { return fileName_; }
  // How long a call waits for another writer before it fails (kBusyTimeoutMs
  // from Open): longer off the event thread, where waiting freezes nothing.
  void SetBusyTimeout(int ms);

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
  // Also true, once, when the file was lost or replaced: the Load that follows fails and says so.
  bool ChangedElsewhere() override;
  ScriptValues* Values() override { return this; }
  // Watches the file, its -wal and its folder (inotify where there is one):
  // each burst of writes costs one look at the revision and the file's
  // identity; a lost or replaced file is told at once, once. Needs an event
  // loop on the store's thread; false without one, or where the files cannot
  // be watched.
  bool WatchChanges(std::function<void()> changed) override;
  bool ClaimVoice(const QByteArray& channel, const QByteArray& bot, bool operatorStatus, qint64 until, qint64 now,
                  QByteArray* holder, QString* error) override;
  bool ReleaseVoice(const QByteArray& channel, const QByteArray& bot, QString* error) override;

  // Whether the path still names the file this store opened, whole; on false
  // *reason says what happened to it (the checks every change makes).
  bool FileHolds(QString* reason);
  // Grows with every change to the entries, bans or mail: another
  // connection's (seen when asked) and this store's own. Several keepers
  // sharing one store each keep the generation they last loaded, to tell
  // another's change from their own.
  qint64 Generation() override;

  bool GetValue(const QString& script, const QString& key, QString* value, bool* found, QString* error) override;
  bool PutValue(const QString& script, const QString& key, const QString& value, QString* error) override;
  bool RemoveValue(const QString& script, const QString& key, QString* error) override;
  bool ValueUsage(const QString& script, qint64* keys, qint64* bytes, QString* error) override;
  bool AllValues(std::vector<Stored>* values, QString* error) override;

private:
  SqliteUsersStore(sqlite3* db, QString fileName);
  // After a change of this connection's that made the revision `revision` (0: none).
  void Counted(bool ok, qint64 revision);
  bool WatchPaths();
  void Look();
  // Adds the row to the history and drops the oldest beyond the bound, inside
  // the caller's transaction.
  bool Record(HistoryRow* row, QString* reason);
  // Records a change of this store's own, unless told to record none.
  bool RecordChange(const QByteArray& action, const QByteArray& actor, const QByteArray& target,
                    const QByteArray& channel, const QByteArray& why, QString* reason);

  CheckedConnection db_;
  QString fileName_;
  qint64 seenRevision_ = -1;  // the revision the last Load read
  // Why the file was last found lost by Load, so that ChangedElsewhere does not
  // ask for the same failing Load again and again.
  QString lossLoaded_;
  qint64 generationDataVersion_ = -1;
  qint64 revision_ = -1;  // as last read, or made by this connection
  // The watch: what it last told of, and the settling of a burst.
  std::function<void()> changed_;
  std::unique_ptr<QFileSystemWatcher> watcher_;
  std::unique_ptr<QTimer> settle_;
  qint64 watchSeen_ = -1;
  QString watchLoss_;
  bool record_ = true;
  QByteArray bot_;
  int historyRows_ = kHistoryRows;
};

}  // namespace keeper
