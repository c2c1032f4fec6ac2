#pragma once

#include "keeper/script_values.h"
#include "keeper/users_store.h"

#include <QString>

#include <memory>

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
class SqliteUsersStore final : public UsersStore, public ScriptValues {
public:
  enum class OpenMode {
    ExistingOnly,     // a missing file is an error
    CreateIfMissing,  // a missing file is made, with the current layout
  };

  static constexpr int kSchemaVersion = 4;
  static constexpr int kBusyTimeoutMs = 3000;
  // Stored in the file's header (PRAGMA application_id) to recognise our files.
  static constexpr qint32 kApplicationId = 0x51564B50;

  // The store, or null with the reason in *error ("Users database FILE: REASON").
  static std::unique_ptr<SqliteUsersStore> Open(const QString& fileName, OpenMode mode, QString* error);

  ~SqliteUsersStore() override;
  SqliteUsersStore(const SqliteUsersStore&) = delete;
  SqliteUsersStore& operator=(const SqliteUsersStore&) = delete;

  const QString& FileName() const { return fileName_; }

  bool Load(UsersSnapshot* snapshot, QString* error) override;
  bool PutEntry(const Entry& entry, QString* error) override;
  bool RemoveEntry(const QByteArray& name, bool* removed, QString* error) override;
  bool PutBan(const Ban& ban, QString* error) override;
  bool RemoveBan(const QByteArray& channel, const QByteArray& name, bool* removed, QString* error) override;
  bool AddMail(Mail* mail, QString* error) override;
  bool ClaimMail(qint64 id, qint64 until, qint64 now, bool* claimed, QString* error) override;
  bool ReleaseMail(qint64 id, QString* error) override;
  bool TakeMail(qint64 id, bool* taken, QString* error) override;
  bool ChangedElsewhere() override;

  bool GetValue(const QString& script, const QString& key, QString* value, bool* found, QString* error) override;
  bool PutValue(const QString& script, const QString& key, const QString& value, QString* error) override;
  bool RemoveValue(const QString& script, const QString& key, QString* error) override;
  bool ValueUsage(const QString& script, qint64* keys, qint64* bytes, QString* error) override;

private:
  SqliteUsersStore(sqlite3* db, QString fileName);

  sqlite3* db_;
  QString fileName_;
  qint64 seenDataVersion_ = -1;
};

}  // namespace keeper
