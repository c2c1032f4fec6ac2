// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/sqlite_users_store.h"

#include "keeper/name_rules.h"

#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace keeper {

namespace {

// The layout, one step per version: a file at version N runs the steps after N.
// Version 1 held the access list alone; version 2 added the keeper's bans and
// waiting mail; version 3 the values of user scripts; version 4 the rank of
// whoever made each entry and ban, and the claims on mail being delivered.
// Entries and bans from before version 4 made by a user take the rank that
// user holds when the file is upgraded (0 when none); the owner's keep the
// owner's. Version 5 added which bot speaks for each channel (voices) and a
// count of the changes to entries, bans and mail (changes), which tells those
// changes from a voice being claimed or renewed. Version 6 added the keeper's
// rules (their kind a word: a word this program does not know is skipped when
// read) and the history of changes and removals, which is not counted as a change.
const char* const kUpgradeSteps[] = {
    R"(CREATE TABLE IF NOT EXISTS entries (
         name TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
         rank INTEGER NOT NULL DEFAULT 0 CHECK (rank BETWEEN 0 AND 100),
         safelist INTEGER NOT NULL DEFAULT 0 CHECK (safelist IN (0, 1)),
         shitlist INTEGER NOT NULL DEFAULT 0 CHECK (shitlist IN (0, 1)),
         reason TEXT NOT NULL DEFAULT '',
         added_by TEXT NOT NULL DEFAULT '',
         added_at INTEGER NOT NULL DEFAULT 0);)",
    R"(CREATE TABLE IF NOT EXISTS bans (
         channel TEXT NOT NULL COLLATE NOCASE,
         name TEXT NOT NULL COLLATE NOCASE,
         reason TEXT NOT NULL DEFAULT '',
         banned_by TEXT NOT NULL DEFAULT '',
         banned_at INTEGER NOT NULL DEFAULT 0,
         PRIMARY KEY (channel, name));
       CREATE TABLE IF NOT EXISTS mail (
         id INTEGER PRIMARY KEY,
         recipient TEXT NOT NULL COLLATE NOCASE,
         sender TEXT NOT NULL DEFAULT '',
         text TEXT NOT NULL DEFAULT '',
         sent_at INTEGER NOT NULL DEFAULT 0);
       CREATE INDEX IF NOT EXISTS mail_by_recipient ON mail (recipient);)",
    R"(CREATE TABLE IF NOT EXISTS script_values (
         script TEXT NOT NULL,
         key TEXT NOT NULL,
         value TEXT NOT NULL,
         PRIMARY KEY (script, key));)",
    R"(ALTER TABLE entries ADD COLUMN author_rank INTEGER NOT NULL DEFAULT 101 CHECK (author_rank BETWEEN 0 AND 101);
       ALTER TABLE bans ADD COLUMN author_rank INTEGER NOT NULL DEFAULT 101 CHECK (author_rank BETWEEN 0 AND 101);
       ALTER TABLE mail ADD COLUMN claimed_until INTEGER NOT NULL DEFAULT 0;
       UPDATE entries SET author_rank = coalesce(
           (SELECT e.rank FROM entries AS e WHERE e.name = entries.added_by), 0)
         WHERE added_by NOT IN ('', 'owner', '(owner)');
       UPDATE bans SET author_rank = coalesce(
           (SELECT e.rank FROM entries AS e WHERE e.name = bans.banned_by), 0)
         WHERE banned_by NOT IN ('', 'owner', '(owner)');)",
    R"(CREATE TABLE voices (channel TEXT PRIMARY KEY, bot TEXT NOT NULL, operator INTEGER NOT NULL, until INTEGER NOT NULL);
       CREATE TABLE changes (revision INTEGER NOT NULL);
       INSERT INTO changes (revision) VALUES (0);)",
    R"(CREATE TABLE rules (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         kind TEXT NOT NULL,
         text TEXT NOT NULL DEFAULT '',
         limit_value INTEGER NOT NULL DEFAULT 0,
         window_seconds INTEGER NOT NULL DEFAULT 0,
         reason TEXT NOT NULL DEFAULT '',
         added_by TEXT NOT NULL DEFAULT '',
         added_at INTEGER NOT NULL DEFAULT 0,
         author_rank INTEGER NOT NULL DEFAULT 101 CHECK (author_rank BETWEEN 0 AND 101));
       CREATE TABLE history (
         id INTEGER PRIMARY KEY,
         at INTEGER NOT NULL DEFAULT 0,
         action TEXT NOT NULL DEFAULT '',
         actor TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
         target TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
         channel TEXT NOT NULL DEFAULT '',
         reason TEXT NOT NULL DEFAULT '',
         bot TEXT NOT NULL DEFAULT '');
       CREATE INDEX history_by_actor ON history (actor);
       CREATE INDEX history_by_target ON history (target);)",
};
static_assert(std::size(kUpgradeSteps) == SqliteUsersStore::kSchemaVersion);

// The tables a file of each version must hold before we write to it.
const char* const kTablesByVersion[] = {"entries", "bans",    "mail",  "script_values",
                                        "voices",  "changes", "rules", "history"};
int TablesNeeded(int version) {
  constexpr int kTables[] = {0, 1, 3, 4, 4, 6, 8};
  return kTables[std::clamp(version, 0, SqliteUsersStore::kSchemaVersion)];
}

QString Describe(const QString& fileName, const QString& reason) {
  return QStringLiteral("Users database %1: %2").arg(fileName, reason);
}

QString SqliteReason(sqlite3* db, int rc) {
  const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return QString::fromUtf8(text ? text : sqlite3_errstr(rc));
}

// A prepared statement, finalised on scope exit.
class Statement {
public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Prepared() const { return rc_ == SQLITE_OK; }
  int Code() const { return rc_; }
  void Bind(int index, const QByteArray& bytes) {
    sqlite3_bind_text(stmt_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
  }
  void Bind(int index, qint64 value) { sqlite3_bind_int64(stmt_, index, value); }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return rc_ = sqlite3_step(stmt_); }
  QByteArray Text(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return QByteArray(bytes, sqlite3_column_bytes(stmt_, column));
  }
  qint64 Integer(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_OK;
};

// The single integer a query gives, or false when it fails.
bool QueryInteger(sqlite3* db, const char* sql, qint64* value, int* rc) {
  Statement statement(db, sql);
  if (!statement.Prepared()) {
    *rc = statement.Code();
    return false;
  }
  *rc = statement.Step();
  if (*rc != SQLITE_ROW) return false;
  *value = statement.Integer(0);
  return true;
}

bool Execute(sqlite3* db, const char* sql, QString* reason) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return true;
  *reason = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
  sqlite3_free(message);
  return false;
}

// Inspect's reads, within its transaction.
bool InspectSnapshot(sqlite3* db, qint64* version, QString* reason) {
  int rc = SQLITE_OK;
  qint64 tables = 0;
  qint64 applicationId = 0;
  // Reading the schema reads the file's header: a file that is not SQLite fails here.
  if (!QueryInteger(db, "SELECT count(*) FROM sqlite_schema", &tables, &rc) ||
      !QueryInteger(db, "PRAGMA application_id", &applicationId, &rc) ||
      !QueryInteger(db, "PRAGMA user_version", version, &rc)) {
    *reason = SqliteReason(db, rc);
    return false;
  }
  if (tables == 0 && applicationId == 0 && *version == 0) return true;
  if (applicationId != SqliteUsersStore::kApplicationId) {
    *reason = QStringLiteral("not a users database (a database of another program)");
    return false;
  }
  if (*version > SqliteUsersStore::kSchemaVersion) {
    *reason = QStringLiteral("made by a newer version of this program (layout %1; this one reads up to %2)")
                  .arg(*version)
                  .arg(SqliteUsersStore::kSchemaVersion);
    return false;
  }
  for (int i = 0; i < TablesNeeded(int(*version)); ++i) {
    Statement statement(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?");
    statement.Bind(1, QByteArray(kTablesByVersion[i]));
    if (statement.Step() != SQLITE_ROW || statement.Integer(0) != 1) {
      *reason = QStringLiteral("damaged (the table \"%1\" is missing)").arg(QString::fromLatin1(kTablesByVersion[i]));
      return false;
    }
  }
  return true;
}

// Reads the file as ours without writing anything: *version is its layout
// version (0 for an empty database). On false *reason says why it is not ours.
// One read transaction: another program making the file at the same moment is
// seen before or after, never half done.
bool Inspect(sqlite3* db, qint64* version, QString* reason) {
  if (!Execute(db, "BEGIN", reason)) return false;
  const bool ours = InspectSnapshot(db, version, reason);
  QString ignored;
  Execute(db, "COMMIT", &ignored);
  return ours;
}

// Brings the file to the current layout in one transaction. The version is read
// again under the write lock: another process may have upgraded it meanwhile.
bool Upgrade(sqlite3* db, QString* reason) {
  if (!Execute(db, "BEGIN IMMEDIATE", reason)) return false;
  qint64 version = 0;
  int rc = SQLITE_OK;
  bool ok = QueryInteger(db, "PRAGMA user_version", &version, &rc);
  if (!ok) *reason = SqliteReason(db, rc);
  for (qint64 step = version; ok && step < SqliteUsersStore::kSchemaVersion; ++step) {
    ok = Execute(db, kUpgradeSteps[step], reason);
  }
  if (ok && version < SqliteUsersStore::kSchemaVersion) {
    const QByteArray stamp = QByteArray("PRAGMA application_id = ") +
                             QByteArray::number(SqliteUsersStore::kApplicationId) +
                             "; PRAGMA user_version = " + QByteArray::number(SqliteUsersStore::kSchemaVersion);
    ok = Execute(db, stamp.constData(), reason);
  }
  if (ok) ok = Execute(db, "COMMIT", reason);
  if (!ok) {
    QString ignored;
    Execute(db, "ROLLBACK", &ignored);
  }
  return ok;
}

}  // namespace

std::unique_ptr<SqliteUsersStore> SqliteUsersStore::Open(const QString& fileName, OpenMode mode, QString* error) {
  QString reason;
  const auto fail = [&](const QString& why) {
    if (error) *error = Describe(fileName, why);
    return nullptr;
  };
  const QFileInfo info(fileName);
  const bool exists = info.exists();
  if (exists && info.isDir()) return fail(QStringLiteral("is a folder, not a file"));
  if (!exists && mode == OpenMode::ExistingOnly) return fail(QStringLiteral("no such file"));
  if (exists && !info.isReadable()) return fail(QStringLiteral("permission denied (the file cannot be read)"));
  if (exists && !info.isWritable()) return fail(QStringLiteral("permission denied (the file cannot be written)"));

  // A missing file is made empty first, readable by its owner only (it holds
  // users' mail); SQLite itself never creates one, so a file that vanishes
  // meanwhile is reported, not made anew behind the caller's back. Another
  // process may make it at the same moment: then it is simply there.
  if (!exists) {
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (fd >= 0) ::close(fd);
  }
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    const QString why = SqliteReason(db, rc);
    sqlite3_close_v2(db);
    return fail(why);
  }
  std::unique_ptr<SqliteUsersStore> store(new SqliteUsersStore(db, fileName));
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  qint64 version = 0;
  if (!Inspect(db, &version, &reason)) return fail(reason);
  // Only now is the file known to be ours: switch it to the write-ahead log
  // (shared by several processes) and bring its layout up to date.
  // SQLite answers "locked" at once, without waiting, when another program
  // holds the new file while it switches it: that is tried again for as long
  // as a writer is waited for.
  QElapsedTimer switching;
  switching.start();
  for (;;) {
    Statement journal(db, "PRAGMA journal_mode = WAL");
    const int rc = journal.Step();
    if (rc == SQLITE_ROW) {
      if (journal.Text(0).toLower() != "wal") {
        return fail(QStringLiteral("cannot use a write-ahead log here (journal mode %1)")
                        .arg(QString::fromUtf8(journal.Text(0))));
      }
      break;
    }
    if ((rc & 0xff) != SQLITE_BUSY || switching.elapsed() >= kBusyTimeoutMs) return fail(SqliteReason(db, rc));
    QThread::msleep(5);
  }
  if (!Execute(db, "PRAGMA synchronous = FULL", &reason)) return fail(reason);
  if (!Upgrade(db, &reason)) return fail(reason);
  if (!store->db_.check.Record(db, fileName, &reason)) return fail(reason);
  return store;
}

SqliteUsersStore::SqliteUsersStore(sqlite3* db, QString fileName) : fileName_(std::move(fileName)) { db_.db = db; }
SqliteUsersStore::~SqliteUsersStore() { sqlite3_close_v2(db_); }

void SqliteUsersStore::SetBusyTimeout(int ms) { sqlite3_busy_timeout(db_, ms); }

bool SqliteUsersStore::Load(UsersSnapshot* snapshot, QString* error) {
  QString lost;
  if (!db_.check.Holds(db_, &lost)) {
    lossLoaded_ = lost;
    if (error) *error = Describe(fileName_, lost);
    return false;
  }
  lossLoaded_.clear();
  int rc = SQLITE_OK;
  QString reason;
  if (!Execute(db_, "BEGIN", &reason)) {
    if (error) *error = Describe(fileName_, reason);
    return false;
  }
  UsersSnapshot loaded;
  bool ok = true;
  {
    Statement entries(db_,
                      "SELECT name, rank, safelist, shitlist, reason, added_by, added_at, author_rank FROM entries");
    while (entries.Step() == SQLITE_ROW) {
      Entry entry;
      entry.Name = entries.Text(0);
      entry.Rank = int(std::clamp<qint64>(entries.Integer(1), kLowestRank, kHighestRank));
      entry.Safelist = entries.Integer(2) != 0;
      entry.Shitlist = entries.Integer(3) != 0;
      entry.Reason = entries.Text(4);
      entry.AddedBy = entries.Text(5);
      entry.AddedAt = entries.Integer(6);
      entry.AuthorRank = int(std::clamp<qint64>(entries.Integer(7), kLowestRank, kOwnerRank));
      loaded.Entries.push_back(std::move(entry));
    }
    ok = entries.Code() == SQLITE_DONE;
    if (!ok) rc = entries.Code();
  }
  if (ok) {
    Statement bans(db_, "SELECT channel, name, reason, banned_by, banned_at, author_rank FROM bans");
    while (bans.Step() == SQLITE_ROW) {
      loaded.Bans.push_back({bans.Text(0), bans.Text(1), bans.Text(2), bans.Text(3), bans.Integer(4),
                             int(std::clamp<qint64>(bans.Integer(5), kLowestRank, kOwnerRank))});
    }
    ok = bans.Code() == SQLITE_DONE;
    if (!ok) rc = bans.Code();
  }
  if (ok) {
    Statement mail(db_, "SELECT id, recipient, sender, text, sent_at, claimed_until FROM mail ORDER BY id");
    while (mail.Step() == SQLITE_ROW) {
      loaded.Mails.push_back(
          {mail.Integer(0), mail.Text(1), mail.Text(2), mail.Text(3), mail.Integer(4), mail.Integer(5)});
    }
    ok = mail.Code() == SQLITE_DONE;
    if (!ok) rc = mail.Code();
  }
  if (ok) {
    Statement rules(db_,
                    "SELECT id, kind, text, limit_value, window_seconds, reason, added_by, added_at, author_rank "
                    "FROM rules ORDER BY id");
    while (rules.Step() == SQLITE_ROW) {
      Rule rule;
      // A kind a newer program wrote is not ours to apply.
      if (!RuleKindOf(rules.Text(1), &rule.What)) continue;
      rule.Id = rules.Integer(0);
      rule.Text = rules.Text(2);
      rule.Limit = rules.Integer(3);
      rule.Window = rules.Integer(4);
      rule.Reason = rules.Text(5);
      rule.AddedBy = rules.Text(6);
      rule.AddedAt = rules.Integer(7);
      rule.AuthorRank = int(std::clamp<qint64>(rules.Integer(8), kLowestRank, kOwnerRank));
      loaded.Rules.push_back(std::move(rule));
    }
    ok = rules.Code() == SQLITE_DONE;
    if (!ok) rc = rules.Code();
  }
  qint64 revision = 0;
  // In the same read transaction: the count of changes this snapshot holds.
  if (ok) ok = QueryInteger(db_, "SELECT revision FROM changes", &revision, &rc);
  const QString why = ok ? QString() : SqliteReason(db_, rc);
  Execute(db_, "COMMIT", &reason);
  if (!ok) {
    if (error) *error = Describe(fileName_, why);
    return false;
  }
  *snapshot = std::move(loaded);
  seenRevision_ = revision;
  return true;
}

namespace {

// Runs the statements of one change (body) in its own write transaction; true
// once committed. Confirmed only when the file the path names, still whole,
// holds the change: looked at under the write lock before writing (nothing
// goes into a file that is no longer ours) and again after the commit.
// body(reason, changed) sets *changed when it changed a row. A change to the
// entries, bans, mail or rules (revision not null) also counts itself in the
// changes table, and *revision is the count after it (left alone when no row
// changed).
template <typename Body>
bool Transact(CheckedConnection& db, const QString& fileName, Body&& body, qint64* revision, QString* error) {
  QString reason;
  if (!Execute(db, "BEGIN IMMEDIATE", &reason)) {
    // A file lost behind the connection can fail here too: say what happened to it.
    db.check.Holds(db, &reason);
    if (error) *error = Describe(fileName, reason);
    return false;
  }
  bool changed = false;
  bool ok = db.check.Holds(db, &reason) && body(&reason, &changed);
  // A change that changed no row changed nothing anyone must read again.
  if (ok && revision && changed) {
    Statement count(db, "UPDATE changes SET revision = revision + 1 RETURNING revision");
    ok = count.Step() == SQLITE_ROW;
    if (ok) *revision = count.Integer(0);
    if (!ok) reason = SqliteReason(db, count.Code());
  }
  if (ok) ok = Execute(db, "COMMIT", &reason);
  if (ok) ++db.commits;
  if (ok) ok = db.check.Holds(db, &reason);
  if (!ok) {
    QString ignored;
    if (!sqlite3_get_autocommit(db)) Execute(db, "ROLLBACK", &ignored);
    if (error) *error = Describe(fileName, reason);
  }
  return ok;
}

// Runs one statement that returns no rows; *changes is the rows it changed.
template <typename BindAll>
bool Run(sqlite3* db, const char* sql, BindAll&& bind, int* changes, QString* reason) {
  Statement statement(db, sql);
  bool ok = false;
  if (statement.Prepared()) {
    bind(statement);
    ok = statement.Step() == SQLITE_DONE;
  }
  if (!ok) {
    *reason = SqliteReason(db, statement.Code());
    return false;
  }
  if (changes) *changes = sqlite3_changes(db);
  return true;
}

// One changing statement in its own transaction.
template <typename BindAll>
bool Write(CheckedConnection& db, const QString& fileName, const char* sql, BindAll&& bind, int* changes,
           qint64* revision, QString* error) {
  return Transact(
      db, fileName,
      [&](QString* reason, bool* changed) {
        int rows = 0;
        if (!Run(db, sql, bind, &rows, reason)) return false;
        *changed = rows > 0;
        if (changes) *changes = rows;
        return true;
      },
      revision, error);
}

// Whether the query, bound to one value, gives a row.
bool Exists(sqlite3* db, const char* sql, const QByteArray& value, bool* found, QString* reason) {
  Statement statement(db, sql);
  if (statement.Prepared()) statement.Bind(1, value);
  const int rc = statement.Prepared() ? statement.Step() : statement.Code();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    *reason = SqliteReason(db, rc);
    return false;
  }
  *found = rc == SQLITE_ROW;
  return true;
}

void BindRule(Statement& s, const Rule& rule) {
  s.Bind(1, RuleWord(rule.What));
  s.Bind(2, rule.Text);
  s.Bind(3, rule.Limit);
  s.Bind(4, rule.Window);
  s.Bind(5, rule.Reason);
  s.Bind(6, rule.AddedBy);
  s.Bind(7, rule.AddedAt);
  s.Bind(8, qint64(std::clamp(rule.AuthorRank, kLowestRank, kOwnerRank)));
}

}  // namespace

void SqliteUsersStore::RecordAs(bool record, const QByteArray& bot) {
  record_ = record;
  bot_ = bot;
}

void SqliteUsersStore::SetHistoryRows(int rows) { historyRows_ = std::max(1, rows); }

bool SqliteUsersStore::Record(HistoryRow* row, QString* reason) {
  if (row->At == 0) row->At = QDateTime::currentMSecsSinceEpoch();
  if (!Run(
          db_, "INSERT INTO history (at, action, actor, target, channel, reason, bot) VALUES (?, ?, ?, ?, ?, ?, ?)",
          [&](Statement& s) {
            s.Bind(1, row->At);
            s.Bind(2, row->Action);
            s.Bind(3, row->Actor);
            s.Bind(4, row->Target);
            s.Bind(5, row->Channel);
            s.Bind(6, row->Reason);
            s.Bind(7, row->Bot);
          },
          nullptr, reason)) {
    return false;
  }
  row->Id = sqlite3_last_insert_rowid(db_);
  // Ids grow by one per row, so the oldest beyond the bound are those this far
  // below the newest: a look in the index, not a count of the table.
  return Run(
      db_, "DELETE FROM history WHERE id <= ?", [&](Statement& s) { s.Bind(1, row->Id - historyRows_); }, nullptr,
      reason);
}

bool SqliteUsersStore::RecordChange(const QByteArray& action, const QByteArray& actor, const QByteArray& target,
                                    const QByteArray& channel, const QByteArray& why, QString* reason) {
  if (!record_) return true;
  HistoryRow row{0, 0, action, actor, target, channel, why, bot_};
  return Record(&row, reason);
}

bool SqliteUsersStore::PutEntry(const Entry& entry, QString* error) {
  qint64 revision = 0;
  const bool ok = Transact(
      db_, fileName_,
      [&](QString* reason, bool* changed) {
        bool existed = false;
        int rows = 0;
        if (!Exists(db_, "SELECT 1 FROM entries WHERE name = ?", entry.Name, &existed, reason) ||
            !Run(
                db_,
                "INSERT INTO entries (name, rank, safelist, shitlist, reason, added_by, added_at, author_rank) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT (name) DO UPDATE SET name = excluded.name, rank = excluded.rank, "
                "safelist = excluded.safelist, shitlist = excluded.shitlist, reason = excluded.reason, "
                "added_by = excluded.added_by, added_at = excluded.added_at, author_rank = excluded.author_rank",
                [&](Statement& s) {
                  s.Bind(1, entry.Name);
                  s.Bind(2, qint64(std::clamp(entry.Rank, kLowestRank, kHighestRank)));
                  s.Bind(3, qint64(entry.Safelist));
                  s.Bind(4, qint64(entry.Shitlist));
                  s.Bind(5, entry.Reason);
                  s.Bind(6, entry.AddedBy);
                  s.Bind(7, entry.AddedAt);
                  s.Bind(8, qint64(std::clamp(entry.AuthorRank, kLowestRank, kOwnerRank)));
                },
                &rows, reason)) {
          return false;
        }
        *changed = rows > 0;
        return RecordChange(existed ? "change" : "add", entry.AddedBy, entry.Name, {}, entry.Reason, reason);
      },
      &revision, error);
  Counted(ok, revision);
  return ok;
}

bool SqliteUsersStore::RemoveEntry(const QByteArray& name, const QByteArray& by, bool* removed, QString* error) {
  qint64 revision = 0;
  bool gone = false;
  const bool ok = Transact(
      db_, fileName_,
      [&](QString* reason, bool* changed) {
        Statement statement(db_, "DELETE FROM entries WHERE name = ? RETURNING name, reason");
        if (statement.Prepared()) statement.Bind(1, name);
        const int rc = statement.Prepared() ? statement.Step() : statement.Code();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
          *reason = SqliteReason(db_, rc);
          return false;
        }
        if (rc == SQLITE_DONE) return true;
        const QByteArray stored = statement.Text(0);
        const QByteArray why = statement.Text(1);
        if (statement.Step() != SQLITE_DONE) {
          *reason = SqliteReason(db_, statement.Code());
          return false;
        }
        *changed = gone = true;
        return RecordChange("remove", by, stored, {}, why, reason);
      },
      &revision, error);
  Counted(ok, revision);
  if (removed) *removed = ok && gone;
  return ok;
}

bool SqliteUsersStore::PutBan(const Ban& ban, QString* error) {
  qint64 revision = 0;
  const bool ok = Write(
      db_, fileName_,
      "INSERT INTO bans (channel, name, reason, banned_by, banned_at, author_rank) VALUES (?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (channel, name) DO UPDATE SET name = excluded.name, reason = excluded.reason, "
      "banned_by = excluded.banned_by, banned_at = excluded.banned_at, author_rank = excluded.author_rank",
      [&](Statement& s) {
        s.Bind(1, ban.Channel);
        s.Bind(2, ban.Name);
        s.Bind(3, ban.Reason);
        s.Bind(4, ban.BannedBy);
        s.Bind(5, ban.BannedAt);
        s.Bind(6, qint64(std::clamp(ban.AuthorRank, kLowestRank, kOwnerRank)));
      },
      nullptr, &revision, error);
  Counted(ok, revision);
  return ok;
}

bool SqliteUsersStore::RemoveBan(const QByteArray& channel, const QByteArray& name, const QByteArray& by, bool* removed,
                                 QString* error) {
  qint64 revision = 0;
  bool gone = false;
  const bool ok = Transact(
      db_, fileName_,
      [&](QString* reason, bool* changed) {
        Statement statement(db_, "DELETE FROM bans WHERE channel = ? AND name = ? RETURNING channel, name");
        if (statement.Prepared()) {
          statement.Bind(1, channel);
          statement.Bind(2, name);
        }
        const int rc = statement.Prepared() ? statement.Step() : statement.Code();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
          *reason = SqliteReason(db_, rc);
          return false;
        }
        if (rc == SQLITE_DONE) return true;
        const QByteArray storedChannel = statement.Text(0);
        const QByteArray storedName = statement.Text(1);
        if (statement.Step() != SQLITE_DONE) {
          *reason = SqliteReason(db_, statement.Code());
          return false;
        }
        *changed = gone = true;
        return RecordChange("unban", by, storedName, storedChannel, {}, reason);
      },
      &revision, error);
  Counted(ok, revision);
  if (removed) *removed = ok && gone;
  return ok;
}

bool SqliteUsersStore::PutRule(Rule* rule, QString* error) {
  qint64 revision = 0;
  qint64 id = rule->Id;
  const bool ok = Transact(
      db_, fileName_,
      [&](QString* reason, bool* changed) {
        bool existed = false;
        if (id != 0 && !Exists(db_, "SELECT 1 FROM rules WHERE id = ?", QByteArray::number(id), &existed, reason))
          return false;
        // A rule with an Id that is not there (removed meanwhile, or copied)
        // comes back with that Id.
        Statement statement(db_,
                            "INSERT INTO rules (kind, text, limit_value, window_seconds, reason, added_by, added_at, "
                            "author_rank, id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                            "ON CONFLICT (id) DO UPDATE SET kind = excluded.kind, text = excluded.text, "
                            "limit_value = excluded.limit_value, window_seconds = excluded.window_seconds, "
                            "reason = excluded.reason, added_by = excluded.added_by, added_at = excluded.added_at, "
                            "author_rank = excluded.author_rank RETURNING id");
        if (statement.Prepared()) {
          BindRule(statement, *rule);
          if (id != 0) statement.Bind(9, id);
        }
        const int rc = statement.Prepared() ? statement.Step() : statement.Code();
        if (rc != SQLITE_ROW) {
          *reason = SqliteReason(db_, rc);
          return false;
        }
        id = statement.Integer(0);
        if (statement.Step() != SQLITE_DONE) {
          *reason = SqliteReason(db_, statement.Code());
          return false;
        }
        *changed = true;
        Rule stored = *rule;
        stored.Id = id;
        return RecordChange(existed ? "rule changed" : "rule added", rule->AddedBy, RuleName(stored), {},
                            RuleSummary(stored), reason);
      },
      &revision, error);
  Counted(ok, revision);
  if (ok) rule->Id = id;
  return ok;
}

bool SqliteUsersStore::RemoveRule(qint64 id, const QByteArray& by, bool* removed, QString* error) {
  qint64 revision = 0;
  bool gone = false;
  const bool ok = Transact(
      db_, fileName_,
      [&](QString* reason, bool* changed) {
        Statement statement(db_,
                            "DELETE FROM rules WHERE id = ? "
                            "RETURNING kind, text, limit_value, window_seconds, reason");
        if (statement.Prepared()) statement.Bind(1, id);
        const int rc = statement.Prepared() ? statement.Step() : statement.Code();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
          *reason = SqliteReason(db_, rc);
          return false;
        }
        if (rc == SQLITE_DONE) return true;
        Rule old;
        old.Id = id;
        const QByteArray word = statement.Text(0);
        const bool known = RuleKindOf(word, &old.What);
        old.Text = statement.Text(1);
        old.Limit = statement.Integer(2);
        old.Window = statement.Integer(3);
        old.Reason = statement.Text(4);
        if (statement.Step() != SQLITE_DONE) {
          *reason = SqliteReason(db_, statement.Code());
          return false;
        }
        *changed = gone = true;
        const QByteArray target = known ? RuleName(old) : word + " rule " + QByteArray::number(id);
        return RecordChange("rule removed", by, target, {}, RuleSummary(old), reason);
      },
      &revision, error);
  Counted(ok, revision);
  if (removed) *removed = ok && gone;
  return ok;
}

bool SqliteUsersStore::AddHistory(HistoryRow* row, QString* error) {
  // Not a change anyone must load again: the count of changes is left alone.
  return Transact(
      db_, fileName_, [&](QString* reason, bool*) { return Record(row, reason); }, nullptr, error);
}

bool SqliteUsersStore::ReadHistory(const QByteArray& name, int limit, std::vector<HistoryRow>* rows, QString* error) {
  rows->clear();
  Statement statement(db_, name.isEmpty() ? "SELECT id, at, action, actor, target, channel, reason, bot FROM history "
                                            "ORDER BY id DESC LIMIT ?"
                                          : "SELECT id, at, action, actor, target, channel, reason, bot FROM history "
                                            "WHERE target = ?2 OR actor = ?2 ORDER BY id DESC LIMIT ?1");
  if (statement.Prepared()) {
    statement.Bind(1, qint64(std::max(0, limit)));
    if (!name.isEmpty()) statement.Bind(2, name);
  }
  int rc = statement.Prepared() ? statement.Step() : statement.Code();
  for (; rc == SQLITE_ROW; rc = statement.Step()) {
    rows->push_back({statement.Integer(0), statement.Integer(1), statement.Text(2), statement.Text(3),
                     statement.Text(4), statement.Text(5), statement.Text(6), statement.Text(7)});
  }
  if (rc == SQLITE_DONE) return true;
  rows->clear();
  if (error) *error = Describe(fileName_, SqliteReason(db_, rc));
  return false;
}

bool SqliteUsersStore::AddMail(Mail* mail, QString* error) {
  qint64 revision = 0;
  const bool ok = Write(
      db_, fileName_, "INSERT INTO mail (recipient, sender, text, sent_at) VALUES (?, ?, ?, ?)",
      [&](Statement& s) {
        s.Bind(1, mail->Recipient);
        s.Bind(2, mail->Sender);
        s.Bind(3, mail->Text);
        s.Bind(4, mail->SentAt);
      },
      nullptr, &revision, error);
  Counted(ok, revision);
  if (ok) mail->Id = sqlite3_last_insert_rowid(db_);
  return ok;
}

bool SqliteUsersStore::ClaimMail(qint64 id, qint64 until, qint64 now, bool* claimed, QString* error) {
  qint64 revision = 0;
  int changes = 0;
  const bool ok = Write(
      db_, fileName_, "UPDATE mail SET claimed_until = ? WHERE id = ? AND claimed_until <= ?",
      [&](Statement& s) {
        s.Bind(1, until);
        s.Bind(2, id);
        s.Bind(3, now);
      },
      &changes, &revision, error);
  Counted(ok, revision);
  if (claimed) *claimed = ok && changes > 0;
  return ok;
}

bool SqliteUsersStore::ReleaseMail(qint64 id, QString* error) {
  qint64 revision = 0;
  const bool ok = Write(
      db_, fileName_, "UPDATE mail SET claimed_until = 0 WHERE id = ?", [&](Statement& s) { s.Bind(1, id); }, nullptr,
      &revision, error);
  Counted(ok, revision);
  return ok;
}

bool SqliteUsersStore::TakeMail(qint64 id, bool* taken, QString* error) {
  qint64 revision = 0;
  int changes = 0;
  const bool ok = Write(
      db_, fileName_, "DELETE FROM mail WHERE id = ?", [&](Statement& s) { s.Bind(1, id); }, &changes, &revision,
      error);
  Counted(ok, revision);
  if (taken) *taken = ok && changes > 0;
  return ok;
}

bool SqliteUsersStore::GetValue(const QString& script, const QString& key, QString* value, bool* found,
                                QString* error) {
  Statement statement(db_, "SELECT value FROM script_values WHERE script = ? AND key = ?");
  if (statement.Prepared()) {
    statement.Bind(1, script.toUtf8());
    statement.Bind(2, key.toUtf8());
  }
  const int rc = statement.Prepared() ? statement.Step() : statement.Code();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    if (error) *error = Describe(fileName_, SqliteReason(db_, rc));
    return false;
  }
  *found = rc == SQLITE_ROW;
  *value = *found ? QString::fromUtf8(statement.Text(0)) : QString();
  return true;
}

bool SqliteUsersStore::PutValue(const QString& script, const QString& key, const QString& value, QString* error) {
  return Write(
      db_, fileName_,
      "INSERT INTO script_values (script, key, value) VALUES (?, ?, ?) "
      "ON CONFLICT (script, key) DO UPDATE SET value = excluded.value",
      [&](Statement& s) {
        s.Bind(1, script.toUtf8());
        s.Bind(2, key.toUtf8());
        s.Bind(3, value.toUtf8());
      },
      nullptr, nullptr, error);
}

bool SqliteUsersStore::RemoveValue(const QString& script, const QString& key, QString* error) {
  return Write(
      db_, fileName_, "DELETE FROM script_values WHERE script = ? AND key = ?",
      [&](Statement& s) {
        s.Bind(1, script.toUtf8());
        s.Bind(2, key.toUtf8());
      },
      nullptr, nullptr, error);
}

bool SqliteUsersStore::FileHolds(QString* reason) { return db_.check.Holds(db_, reason); }

qint64 SqliteUsersStore::Generation() {
  // The count is read again only when another connection committed something
  // (a claim of a voice, perhaps): PRAGMA data_version reads no page.
  int rc = SQLITE_OK;
  qint64 dataVersion = 0;
  if (QueryInteger(db_, "PRAGMA data_version", &dataVersion, &rc) && dataVersion != generationDataVersion_) {
    qint64 revision = 0;
    if (QueryInteger(db_, "SELECT revision FROM changes", &revision, &rc)) {
      generationDataVersion_ = dataVersion;
      revision_ = revision;
    }
  }
  return revision_;
}

void SqliteUsersStore::Counted(bool ok, qint64 revision) {
  if (!ok || revision == 0) return;
  // This connection's own change is news to none of its readers that were up
  // to date before it; anyone else's that came between is.
  if (seenRevision_ == revision - 1) seenRevision_ = revision;
  if (watchSeen_ == revision - 1) watchSeen_ = revision;
  if (revision_ == revision - 1) revision_ = revision;
}

bool SqliteUsersStore::ValueUsage(const QString& script, qint64* keys, qint64* bytes, QString* error) {
  Statement statement(db_,
                      "SELECT COUNT(*), COALESCE(SUM(length(CAST(key AS BLOB)) + length(CAST(value AS BLOB))), 0) "
                      "FROM script_values WHERE script = ?");
  if (statement.Prepared()) statement.Bind(1, script.toUtf8());
  const int rc = statement.Prepared() ? statement.Step() : statement.Code();
  if (rc != SQLITE_ROW) {
    if (error) *error = Describe(fileName_, SqliteReason(db_, rc));
    return false;
  }
  *keys = statement.Integer(0);
  *bytes = statement.Integer(1);
  return true;
}

bool SqliteUsersStore::AllValues(std::vector<Stored>* values, QString* error) {
  values->clear();
  Statement statement(db_, "SELECT script, key, value FROM script_values ORDER BY script, key");
  int rc = statement.Prepared() ? statement.Step() : statement.Code();
  for (; rc == SQLITE_ROW; rc = statement.Step()) {
    values->push_back({QString::fromUtf8(statement.Text(0)), QString::fromUtf8(statement.Text(1)),
                       QString::fromUtf8(statement.Text(2))});
  }
  if (rc == SQLITE_DONE) return true;
  values->clear();
  if (error) *error = Describe(fileName_, SqliteReason(db_, rc));
  return false;
}

bool SqliteUsersStore::ChangedElsewhere() {
  QString lost;
  if (!db_.check.Holds(db_, &lost)) return lost != lossLoaded_;
  return Generation() != seenRevision_;
}

}  // namespace keeper

namespace keeper {

namespace {

// A claim or release of a voice: one statement in its own write transaction,
// committed without waiting for the disk. A voice lost in a crash is claimed
// again within a lease, so it is not worth a sync on every renewal.
template <typename BindAll>
bool WriteVoice(sqlite3* db, const char* sql, BindAll&& bind, QString* reason) {
  if (!Execute(db, "PRAGMA synchronous = NORMAL", reason)) return false;
  bool ok = Execute(db, "BEGIN IMMEDIATE", reason);
  if (ok) {
    Statement statement(db, sql);
    ok = statement.Prepared();
    if (ok) {
      bind(statement);
      ok = statement.Step() == SQLITE_DONE;
    }
    if (!ok) *reason = SqliteReason(db, statement.Code());
  }
  if (ok) ok = Execute(db, "COMMIT", reason);
  if (!ok && !sqlite3_get_autocommit(db)) {
    QString ignored;
    Execute(db, "ROLLBACK", &ignored);
  }
  QString ignored;
  Execute(db, "PRAGMA synchronous = FULL", &ignored);
  return ok;
}

struct Voice {
  bool held = false;  // a row is there
  QByteArray bot;
  bool operatorStatus = false;
  qint64 until = 0;
};

bool ReadVoice(sqlite3* db, const QByteArray& channel, Voice* voice, QString* reason) {
  Statement statement(db, "SELECT bot, operator, until FROM voices WHERE channel = ?");
  if (statement.Prepared()) statement.Bind(1, channel);
  const int rc = statement.Prepared() ? statement.Step() : statement.Code();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    *reason = SqliteReason(db, rc);
    return false;
  }
  *voice = {};
  if (rc == SQLITE_ROW) *voice = {true, statement.Text(0), statement.Integer(1) != 0, statement.Integer(2)};
  return true;
}

bool MayClaim(const Voice& voice, const QByteArray& bot, bool operatorStatus, qint64 now) {
  return !voice.held || voice.until <= now || voice.bot == bot || (operatorStatus && !voice.operatorStatus);
}

}  // namespace

bool SqliteUsersStore::ClaimVoice(const QByteArray& channel, const QByteArray& bot, bool operatorStatus, qint64 until,
                                  qint64 now, QByteArray* holder, QString* error) {
  QString reason;
  Voice voice;
  // Most calls are a quiet bot asking whether the voice is free: a read, no write lock.
  bool ok = ReadVoice(db_, channel, &voice, &reason);
  const bool asIs = voice.held && voice.bot == bot && voice.operatorStatus == operatorStatus && voice.until == until;
  if (ok && (asIs || !MayClaim(voice, bot, operatorStatus, now))) {
    if (holder) *holder = voice.bot;
    return true;
  }
  // Decided again under the write lock: another bot may have claimed it meanwhile.
  if (ok) {
    ok = WriteVoice(
        db_,
        "INSERT INTO voices (channel, bot, operator, until) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (channel) DO UPDATE SET bot = excluded.bot, operator = excluded.operator, until = excluded.until "
        "WHERE voices.until <= ?5 OR voices.bot = excluded.bot OR (excluded.operator <> 0 AND voices.operator = 0)",
        [&](Statement& s) {
          s.Bind(1, channel);
          s.Bind(2, bot);
          s.Bind(3, qint64(operatorStatus));
          s.Bind(4, until);
          s.Bind(5, now);
        },
        &reason);
  }
  if (ok) ok = ReadVoice(db_, channel, &voice, &reason);
  if (!ok) {
    if (error) *error = Describe(fileName_, reason);
    return false;
  }
  if (holder) *holder = voice.bot;
  return true;
}

bool SqliteUsersStore::ReleaseVoice(const QByteArray& channel, const QByteArray& bot, QString* error) {
  QString reason;
  const bool ok = WriteVoice(
      db_, "DELETE FROM voices WHERE channel = ? AND bot = ?",
      [&](Statement& s) {
        s.Bind(1, channel);
        s.Bind(2, bot);
      },
      &reason);
  if (!ok && error) *error = Describe(fileName_, reason);
  return ok;
}

bool SqliteUsersStore::WatchChanges(std::function<void()> changed) {
  // The watch is told through the event loop of the store's thread.
  if (!changed || !QThread::currentThread()->eventDispatcher()) return false;
  watcher_ = std::make_unique<QFileSystemWatcher>();
  if (!WatchPaths()) {
    watcher_.reset();
    return false;
  }
  changed_ = std::move(changed);
  settle_ = std::make_unique<QTimer>();
  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMs);
  QObject::connect(settle_.get(), &QTimer::timeout, settle_.get(), [this] { Look(); });
  // A burst of writes is looked at once, when the first of it is kSettleMs old.
  const auto burst = [this] {
    if (!settle_->isActive()) settle_->start();
  };
  QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, settle_.get(), burst);
  QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, settle_.get(), burst);
  watchSeen_ = Generation();
  return true;
}

bool SqliteUsersStore::WatchPaths() {
  // A file replaced or deleted drops out of the watch; its successor is watched again.
  const QString wal = fileName_ + QStringLiteral("-wal");
  const QString folder = QFileInfo(fileName_).absolutePath();
  const QStringList files = watcher_->files();
  for (const QString& path : {fileName_, wal}) {
    if (!files.contains(path) && QFileInfo::exists(path) && !watcher_->addPath(path)) return false;
  }
  if (!watcher_->directories().contains(folder) && !watcher_->addPath(folder)) return false;
  return watcher_->files().contains(fileName_) && watcher_->files().contains(wal);
}

void SqliteUsersStore::Look() {
  WatchPaths();
  QString lost;
  if (!FileHolds(&lost)) {
    // Told once for each thing that happened to the file.
    if (lost == watchLoss_) return;
    watchLoss_ = lost;
    changed_();
    return;
  }
  watchLoss_.clear();
  const qint64 revision = Generation();
  if (revision == watchSeen_) return;
  watchSeen_ = revision;
  changed_();
}

}  // namespace keeper
