// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/pg_users_store.h"

#include "keeper/name_rules.h"
#include "keeper/pg_users_schema.h"

#include <QDateTime>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <libpq-fe.h>

#include <algorithm>

namespace keeper {

namespace {

// HOST/DB (HOST:PORT/DB where the address names a port), as libpq reads the address.
QString DatabaseName(const QString& address) {
  // Host falls back to hostaddr when no host was set and to localhost, and db to the user name:
  // "host=db port=5433 dbname=users" gives "db:5433/users", "user=bob" gives "localhost/bob".
  QString host, port, db, user;
  char* parseError = nullptr;
  if (PQconninfoOption* options = PQconninfoParse(address.toUtf8().constData(), &parseError)) {
    for (PQconninfoOption* o = options; o->keyword; ++o) {
      const QString value = o->val ? QString::fromUtf8(o->val) : QString();
      if (qstrcmp(o->keyword, "host") == 0) host = value;
      if (qstrcmp(o->keyword, "hostaddr") == 0 && host.isEmpty()) host = value;
      if (qstrcmp(o->keyword, "port") == 0) port = value;
      if (qstrcmp(o->keyword, "dbname") == 0) db = value;
      if (qstrcmp(o->keyword, "user") == 0) user = value;
    }
    PQconninfoFree(options);
  }
  PQfreemem(parseError);
  if (host.isEmpty()) host = QStringLiteral("localhost");
  if (!port.isEmpty()) host += QLatin1Char(':') + port;
  if (db.isEmpty()) db = user;
  return host + QLatin1Char('/') + db;
}

// Clamps a stored rank into kLowestRank..highest before narrowing to int, so a stored value out of
// range reads as the nearest bound.
int Rank(qint64 value, int highest) { return int(std::clamp<qint64>(value, kLowestRank, highest)); }

}  // namespace

// A failed connection gives null, with the error prefixed by the database's name through Describe.
std::unique_ptr<PgUsersStore> PgUsersStore::Open(const QString& address, SqliteUsersStore::OpenMode mode,
                                                 QString* error) {
  std::unique_ptr<PgUsersStore> store(new PgUsersStore(address, DatabaseName(address)));
  QString reason;
  bool unreachable = false;
  if (!store->Connect(mode, &reason, &unreachable)) {
    if (error)
      *error = store->Describe(unreachable ? QStringLiteral("the server cannot be reached: ") + reason : reason);
    return nullptr;
  }
  return store;
}

PgUsersStore::PgUsersStore(QString address, QString name) : address_(std::move(address)), name_(std::move(name)) {}

// The watcher goes first, taking its socket notifier and retry timer with it, before the
// connection they watch closes.
PgUsersStore::~PgUsersStore() {
  watch_.reset();
  db_.Close();
}

QString PgUsersStore::Describe(const QString& reason) const {
  return QStringLiteral("Users database %1: %2").arg(name_, reason);
}

// Connects, checks or makes the schema, then LISTENs for changes; any failure after connecting
// closes the connection, and *unreachable then tells whether the connection was lost.
bool PgUsersStore::Connect(SqliteUsersStore::OpenMode mode, QString* reason, bool* unreachable) {
  if (!db_.Connect(address_, reason, unreachable)) return false;
  bool lost = false;
  const QByteArray listen = QByteArray("LISTEN ") + kPgChangeChannel;
  if (!PreparePgSchema(db_, mode, reason, &lost) || !db_.Run(listen.constData(), reason, &lost)) {
    *unreachable = lost;
    db_.Close();
    return false;
  }
  return true;
}

// Reconnects pass ExistingOnly to PreparePgSchema; each failure doubles the wait before the next
// try, up to kLastRetryMs.
void PgUsersStore::Reconnect() {
  sinceTry_.restart();
  QString reason;
  bool unreachable = false;
  if (!Connect(SqliteUsersStore::OpenMode::ExistingOnly, &reason, &unreachable)) {
    retryMs_ = std::min(retryMs_ * 2, kLastRetryMs);
    down_ = unreachable ? QStringLiteral("the server cannot be reached: ") + reason : reason;
    ArmWatch();
    return;
  }
  // Whatever changed while it was away must be read again.
  down_.clear();
  retryMs_ = kFirstRetryMs;
  // Counting a change from elsewhere makes ChangedElsewhere true and moves Generation, so the
  // keeper reads the store again, and Announce tells the watcher.
  ++others_;
  ArmWatch();
  Announce();
}

// While down, a reconnect is tried only once retryMs_ has passed since the last try; before then
// it fails at once with the stored reason.
bool PgUsersStore::Reachable(QString* error) {
  if (down_.isEmpty()) return true;
  if (sinceTry_.elapsed() >= retryMs_) Reconnect();
  if (down_.isEmpty()) return true;
  if (error) *error = Describe(down_);
  return false;
}

// Resets the wait to kFirstRetryMs and arms the retry timer, whose reconnect the watcher's event
// loop then drives.
void PgUsersStore::Lost(const QString& reason) {
  db_.Close();
  down_ = QStringLiteral("the server cannot be reached: ") + reason;
  sinceTry_.restart();
  retryMs_ = kFirstRetryMs;
  // The keeper's list may be behind by now: a reload fails, and says so once.
  ++others_;
  ArmWatch();
  Announce();
}

// PostgreSQL snapshot visibility: below xmin committed before, at or above xmax not yet, in
// between visible unless listed running; for "100:105:102" it sees 101, 103 and 104 but not 102 or
// 105, and an unparsed snapshot sees nothing.
bool PgUsersStore::Seen::Sees(qint64 xid) const {
  if (!valid || xid >= xmax) return false;
  return xid < xmin || std::find(running.begin(), running.end(), xid) == running.end();
}

// While down nothing is read; notices taken before a loss still count before Lost runs.
void PgUsersStore::TakeNotices() {
  if (!down_.isEmpty()) return;
  QString reason;
  std::vector<QByteArray> notices;
  const bool connected = db_.TakeNotices(&notices, &reason);
  for (const QByteArray& payload : notices) {
    bool number = false;
    const qint64 xid = payload.toLongLong(&number);
    // Every notice counts: a keeper sharing this store may have loaded before
    // the change, even when the last Load saw it.
    if (number && loading_) {
      // Kept for EndLoad to judge against the load's snapshot instead of being counted at once.
      heardDuringLoad_.push_back(xid);
    } else {
      ++others_;
    }
  }
  if (!connected) {
    Lost(reason);
    return;
  }
  Announce();
}

// Announces only with a callback and watcher set and others_ moved since the last announcement, so
// several notices in one batch give one call; queued so the callback runs later from the event
// loop, not inside a store call.
void PgUsersStore::Announce() {
  if (!changed_ || !watch_ || others_ == announced_) return;
  announced_ = others_;
  QMetaObject::invokeMethod(
      watch_.get(), [this] { changed_(); }, Qt::QueuedConnection);
}

// Old notifiers are disabled and deleted later, since this can run from one's own activated
// signal; while up the socket is watched for notices, while down the retry timer waits out what is
// left of retryMs_, 0 if already past.
void PgUsersStore::ArmWatch() {
  if (!watch_) return;
  for (QSocketNotifier* old : watch_->findChildren<QSocketNotifier*>()) {
    old->setEnabled(false);
    old->deleteLater();
  }
  if (down_.isEmpty()) {
    retry_->stop();
    auto* notifier = new QSocketNotifier(qintptr(db_.Socket()), QSocketNotifier::Read, watch_.get());
    QObject::connect(notifier, &QSocketNotifier::activated, watch_.get(), [this] { TakeNotices(); });
    return;
  }
  retry_->start(int(std::max<qint64>(0, retryMs_ - sinceTry_.elapsed())));
}

bool PgUsersStore::WatchChanges(std::function<void()> changed) {
  changed_ = std::move(changed);
  watch_ = std::make_unique<QObject>();
  retry_ = new QTimer(watch_.get());
  retry_->setSingleShot(true);
  QObject::connect(retry_, &QTimer::timeout, watch_.get(), [this] {
    if (!down_.isEmpty()) Reconnect();
  });
  // Changes counted before watching began are not announced.
  announced_ = others_;
  ArmWatch();
  return true;
}

// A statement with change true counts toward Generation; after each successful statement the
// notices that arrived meanwhile are read.
bool PgUsersStore::Run(const char* sql, const PgParams& params, PgResult* result, bool change, QString* error) {
  if (!Reachable(error)) return false;
  QString reason;
  bool lost = false;
  if (!db_.Run(sql, params, result, &reason, &lost)) {
    if (lost) {
      Lost(reason);
      // The message then begins with "the server cannot be reached".
      reason = down_;
    }
    if (error) *error = Describe(reason);
    return false;
  }
  if (change) ++commits_;
  TakeNotices();
  return true;
}

// Every notice heard during the load counts; if the load's snapshot saw them all, othersLoaded_
// catches up so no reload follows. With xmax 105, notice 103 is seen, but notice 106 leaves the
// store changed and brings a reload.
void PgUsersStore::EndLoad(const Seen* saw) {
  loading_ = false;
  bool sawAll = saw != nullptr;
  for (qint64 xid : heardDuringLoad_) {
    ++others_;
    sawAll = sawAll && saw->Sees(xid);
  }
  heardDuringLoad_.clear();
  if (sawAll) othersLoaded_ = others_;
  Announce();
}

// While down this tries a reconnect, whose success counts as a change.
bool PgUsersStore::ChangedElsewhere() {
  if (down_.isEmpty()) {
    TakeNotices();
  } else {
    Reachable(nullptr);
  }
  return others_ != othersLoaded_;
}

// Grows with every write of this store and every change heard from others, so any change on either
// side gives a new value.
qint64 PgUsersStore::Generation() {
  ChangedElsewhere();
  return commits_ + others_;
}

bool PgUsersStore::Load(UsersSnapshot* snapshot, QString* error) {
  if (!Reachable(error)) return false;
  // Heard before the data is read: a change that lands during the load is seen again.
  TakeNotices();
  // Notices counted up to here were read before the load; later ones go through heardDuringLoad_.
  const qint64 seen = others_;
  // A notice heard while reading may be of a change this read sees already.
  loading_ = true;
  // REPEATABLE READ makes every SELECT below see one snapshot; none of these statements counts as
  // a change.
  if (!Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", PgParams(), nullptr, false, error)) {
    EndLoad(nullptr);
    return false;
  }
  PgResult snapshotText, entries, bans, mail, rules;
  // The first statement takes the transaction's snapshot: the one every read below sees.
  const bool ok =
      Run("SELECT txid_current_snapshot()::text", PgParams(), &snapshotText, false, error) &&
      Run("SELECT name, rank, safelist, shitlist, reason, added_by, added_at, author_rank FROM entries "
          "ORDER BY name_key",
          PgParams(), &entries, false, error) &&
      Run("SELECT channel, name, reason, banned_by, banned_at, author_rank FROM bans ORDER BY channel_key, name_key",
          PgParams(), &bans, false, error) &&
      Run("SELECT id, recipient, sender, text, sent_at, claimed_until FROM mail ORDER BY id", PgParams(), &mail, false,
          error) &&
      Run("SELECT id, kind, text, limit_value, window_seconds, reason, added_by, added_at, author_rank "
          "FROM rules ORDER BY id",
          PgParams(), &rules, false, error) &&
      Run("COMMIT", PgParams(), nullptr, false, error);
  if (!ok) {
    // Rolls back only while the connection is up, ignoring its error so the first one is kept.
    if (down_.isEmpty()) Run("ROLLBACK", PgParams(), nullptr, false, nullptr);
    EndLoad(nullptr);
    return false;
  }
  UsersSnapshot loaded;
  // Fields follow the SELECT's column order; flags are true for any nonzero value, rank is clamped
  // to kHighestRank and author rank to kOwnerRank.
  for (int row = 0; row < entries.Rows(); ++row) {
    loaded.Entries.push_back({entries.Bytes(row, 0), Rank(entries.Integer(row, 1), kHighestRank),
                              entries.Integer(row, 2) != 0, entries.Integer(row, 3) != 0, entries.Bytes(row, 4),
                              entries.Bytes(row, 5), entries.Integer(row, 6),
                              Rank(entries.Integer(row, 7), kOwnerRank)});
  }
  for (int row = 0; row < bans.Rows(); ++row) {
    loaded.Bans.push_back({bans.Bytes(row, 0), bans.Bytes(row, 1), bans.Bytes(row, 2), bans.Bytes(row, 3),
                           bans.Integer(row, 4), Rank(bans.Integer(row, 5), kOwnerRank)});
  }
  for (int row = 0; row < mail.Rows(); ++row) {
    loaded.Mails.push_back({mail.Integer(row, 0), mail.Bytes(row, 1), mail.Bytes(row, 2), mail.Bytes(row, 3),
                            mail.Integer(row, 4), mail.Integer(row, 5)});
  }
  for (int row = 0; row < rules.Rows(); ++row) {
    Rule rule;
    // A kind a newer program wrote is not ours to apply.
    if (!RuleKindOf(rules.Bytes(row, 1), &rule.What)) continue;
    rule.Id = rules.Integer(row, 0);
    rule.Text = rules.Bytes(row, 2);
    rule.Limit = rules.Integer(row, 3);
    rule.Window = rules.Integer(row, 4);
    rule.Reason = rules.Bytes(row, 5);
    rule.AddedBy = rules.Bytes(row, 6);
    rule.AddedAt = rules.Integer(row, 7);
    rule.AuthorRank = Rank(rules.Integer(row, 8), kOwnerRank);
    loaded.Rules.push_back(std::move(rule));
  }
  *snapshot = std::move(loaded);
  // The load covers everything counted before it began; EndLoad may raise this further.
  othersLoaded_ = seen;
  // "xmin:xmax:running,running,..."
  const QList<QByteArray> parts = snapshotText.Bytes(0, 0).split(':');
  Seen saw;
  if (parts.size() == 3) {
    saw.valid = true;
    saw.xmin = parts[0].toLongLong();
    saw.xmax = parts[1].toLongLong();
    for (const QByteArray& xid : parts[2].split(',')) {
      if (!xid.isEmpty()) saw.running.push_back(xid.toLongLong());
    }
  }
  EndLoad(&saw);
  return true;
}

// The body's statements run with change false and only the COMMIT carries change, so a write
// counts once; a failed body skips COMMIT, and a rollback follows while the connection lives.
template <typename Body>
bool PgUsersStore::Transaction(Body&& body, bool change, QString* error) {
  if (!Run("BEGIN", PgParams(), nullptr, false, error)) return false;
  const bool ok = body() && Run("COMMIT", PgParams(), nullptr, change, error);
  if (!ok && down_.isEmpty()) Run("ROLLBACK", PgParams(), nullptr, false, nullptr);
  return ok;
}

void PgUsersStore::RecordAs(bool record, const QByteArray& bot) {
  record_ = record;
  bot_ = bot;
}

// At least one history row is always kept.
void PgUsersStore::SetHistoryRows(int rows) { historyRows_ = std::max(1, rows); }

// A row without a time gets the current time in ms; its actor and target go in folded too, for
// ReadHistory's lookups, and the write does not count as a change.
bool PgUsersStore::Record(HistoryRow* row, QString* error) {
  if (row->At == 0) row->At = QDateTime::currentMSecsSinceEpoch();
  // Ids grow with every row, so the oldest beyond the bound are those this far
  // below the newest: a look in the index, not a count of the table.
  PgResult result;
  // With historyRows_ 1000 and new id 5000, ids up to 4000 are deleted, leaving 4001 to 5000: 1000
  // rows, fewer where ids skipped.
  if (!Run("WITH added AS (INSERT INTO history (at, action, actor, actor_key, target, target_key, channel, reason, "
           "bot) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id), "
           "dropped AS (DELETE FROM history WHERE id <= (SELECT id FROM added) - $10) "
           "SELECT id FROM added",
           PgParams()
               .Integer(row->At)
               .Text(QString::fromUtf8(row->Action))
               .Bytes(row->Actor)
               .Bytes(FoldName(row->Actor))
               .Bytes(row->Target)
               .Bytes(FoldName(row->Target))
               .Bytes(row->Channel)
               .Bytes(row->Reason)
               .Bytes(row->Bot)
               .Integer(historyRows_),
           &result, false, error)) {
    return false;
  }
  row->Id = result.Integer(0, 0);
  return true;
}

bool PgUsersStore::RecordChange(const QByteArray& action, const QByteArray& actor, const QByteArray& target,
                                const QByteArray& channel, const QByteArray& why, QString* error) {
  // Does nothing, and succeeds, when recording is off.
  if (!record_) return true;
  HistoryRow row{0, 0, action, actor, target, channel, why, bot_};
  return Record(&row, error);
}

// Looks the name up first only to tell "add" from "change" in the history; the upsert keys on the
// folded name, so the stored name takes the new case. A failed history write rolls the entry back
// too.
bool PgUsersStore::PutEntry(const Entry& entry, QString* error) {
  return Transaction(
      [&] {
        PgResult old;
        return Run("SELECT 1 FROM entries WHERE name_key = $1", PgParams().Bytes(FoldName(entry.Name)), &old, false,
                   error) &&
               Run("INSERT INTO entries (name, name_key, rank, safelist, shitlist, reason, added_by, added_at, "
                   "author_rank) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
                   "ON CONFLICT (name_key) DO UPDATE SET name = excluded.name, rank = excluded.rank, "
                   "safelist = excluded.safelist, shitlist = excluded.shitlist, reason = excluded.reason, "
                   "added_by = excluded.added_by, added_at = excluded.added_at, author_rank = excluded.author_rank",
                   PgParams()
                       .Bytes(entry.Name)
                       .Bytes(FoldName(entry.Name))
                       .Integer(std::clamp(entry.Rank, kLowestRank, kHighestRank))
                       .Integer(entry.Safelist)
                       .Integer(entry.Shitlist)
                       .Bytes(entry.Reason)
                       .Bytes(entry.AddedBy)
                       .Integer(entry.AddedAt)
                       .Integer(std::clamp(entry.AuthorRank, kLowestRank, kOwnerRank)),
                   nullptr, false, error) &&
               RecordChange(old.Rows() > 0 ? "change" : "add", entry.AddedBy, entry.Name, {}, entry.Reason, error);
      },
      true, error);
}

// RETURNING gives the stored name and reason for the history row; *removed is false when no row
// matched or anything failed.
bool PgUsersStore::RemoveEntry(const QByteArray& name, const QByteArray& by, bool* removed, QString* error) {
  PgResult result;
  const bool ok = Transaction(
      [&] {
        if (!Run("DELETE FROM entries WHERE name_key = $1 RETURNING name, reason", PgParams().Bytes(FoldName(name)),
                 &result, false, error)) {
          return false;
        }
        return result.Rows() == 0 || RecordChange("remove", by, result.Bytes(0, 0), {}, result.Bytes(0, 1), error);
      },
      true, error);
  if (removed) *removed = ok && result.Rows() > 0;
  return ok;
}

// One statement and no history row; keyed by folded channel and name, so a ban in another case
// replaces the old one.
bool PgUsersStore::PutBan(const Ban& ban, QString* error) {
  return Run(
      "INSERT INTO bans (channel, name, channel_key, name_key, reason, banned_by, banned_at, author_rank) "
      "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) "
      "ON CONFLICT (channel_key, name_key) DO UPDATE SET name = excluded.name, reason = excluded.reason, "
      "banned_by = excluded.banned_by, banned_at = excluded.banned_at, author_rank = excluded.author_rank",
      PgParams()
          .Bytes(ban.Channel)
          .Bytes(ban.Name)
          .Bytes(FoldName(ban.Channel))
          .Bytes(FoldName(ban.Name))
          .Bytes(ban.Reason)
          .Bytes(ban.BannedBy)
          .Integer(ban.BannedAt)
          .Integer(std::clamp(ban.AuthorRank, kLowestRank, kOwnerRank)),
      nullptr, true, error);
}

bool PgUsersStore::RemoveBan(const QByteArray& channel, const QByteArray& name, const QByteArray& by, bool* removed,
                             QString* error) {
  PgResult result;
  const bool ok = Transaction(
      [&] {
        if (!Run("DELETE FROM bans WHERE channel_key = $1 AND name_key = $2 RETURNING channel, name",
                 PgParams().Bytes(FoldName(channel)).Bytes(FoldName(name)), &result, false, error)) {
          return false;
        }
        // Records the stored spelling of the name and the channel.
        return result.Rows() == 0 || RecordChange("unban", by, result.Bytes(0, 1), result.Bytes(0, 0), {}, error);
      },
      true, error);
  if (removed) *removed = ok && result.Rows() > 0;
  return ok;
}

// Id 0 inserts a new rule; otherwise the given id is upserted, and rule->Id changes only when the
// whole transaction succeeds.
bool PgUsersStore::PutRule(Rule* rule, QString* error) {
  qint64 id = rule->Id;
  const bool ok = Transaction(
      [&] {
        PgParams params;
        params.Text(QString::fromUtf8(RuleWord(rule->What)))
            .Bytes(rule->Text)
            .Integer(rule->Limit)
            .Integer(rule->Window)
            .Bytes(rule->Reason)
            .Bytes(rule->AddedBy)
            .Integer(rule->AddedAt)
            .Integer(std::clamp(rule->AuthorRank, kLowestRank, kOwnerRank));
        PgResult old, put;
        if (id == 0) {
          if (!Run("INSERT INTO rules (kind, text, limit_value, window_seconds, reason, added_by, added_at, "
                   "author_rank) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id",
                   params, &put, false, error)) {
            return false;
          }
        } else {
          // A rule with an Id that is not there (removed meanwhile, or copied)
          // comes back with that Id; the numbering goes on after it.
          params.Integer(id);
          if (!Run("SELECT 1 FROM rules WHERE id = $1", PgParams().Integer(id), &old, false, error) ||
              !Run("INSERT INTO rules (kind, text, limit_value, window_seconds, reason, added_by, added_at, "
                   "author_rank, id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
                   "ON CONFLICT (id) DO UPDATE SET kind = excluded.kind, text = excluded.text, "
                   "limit_value = excluded.limit_value, window_seconds = excluded.window_seconds, "
                   "reason = excluded.reason, added_by = excluded.added_by, added_at = excluded.added_at, "
                   "author_rank = excluded.author_rank RETURNING id",
                   params, &put, false, error)) {
            return false;
          }
          // For an id that was absent, the sequence moves to at least that id: inserting id 50
          // while the sequence stands at 10 sets it to 50, so the next new rule gets 51.
          if (old.Rows() == 0 && !Run("SELECT setval(q.seq, greatest($1, nextval(q.seq))) "
                                      "FROM (SELECT pg_get_serial_sequence('rules', 'id') AS seq) AS q",
                                      PgParams().Integer(id), nullptr, false, error)) {
            return false;
          }
        }
        // The id as RETURNING gave it, used for the history row and, on success, the caller's
        // rule.
        id = put.Integer(0, 0);
        Rule stored = *rule;
        stored.Id = id;
        return RecordChange(old.Rows() > 0 ? "rule changed" : "rule added", rule->AddedBy, RuleName(stored), {},
                            RuleSummary(stored), error);
      },
      true, error);
  if (ok) rule->Id = id;
  return ok;
}

bool PgUsersStore::RemoveRule(qint64 id, const QByteArray& by, bool* removed, QString* error) {
  PgResult result;
  const bool ok = Transaction(
      [&] {
        if (!Run("DELETE FROM rules WHERE id = $1 RETURNING kind, text, limit_value, window_seconds, reason",
                 PgParams().Integer(id), &result, false, error)) {
          return false;
        }
        // Nothing matched: succeeds with no history row and *removed false.
        if (result.Rows() == 0) return true;
        Rule old;
        old.Id = id;
        const QByteArray word = result.Bytes(0, 0);
        const bool known = RuleKindOf(word, &old.What);
        old.Text = result.Bytes(0, 1);
        old.Limit = result.Integer(0, 2);
        old.Window = result.Integer(0, 3);
        old.Reason = result.Bytes(0, 4);
        // A kind this program does not know is named from its stored word: kind "foo", id 7 gives
        // "foo rule 7".
        const QByteArray target = known ? RuleName(old) : word + " rule " + QByteArray::number(id);
        return RecordChange("rule removed", by, target, {}, RuleSummary(old), error);
      },
      true, error);
  if (removed) *removed = ok && result.Rows() > 0;
  return ok;
}

bool PgUsersStore::AddHistory(HistoryRow* row, QString* error) { return Record(row, error); }

// An empty name gives the newest rows of all; otherwise rows where the name is actor or target,
// compared folded; newest first, and a negative limit gives none.
bool PgUsersStore::ReadHistory(const QByteArray& name, int limit, std::vector<HistoryRow>* rows, QString* error) {
  rows->clear();
  PgResult result;
  const bool ok = name.isEmpty()
                      ? Run("SELECT id, at, action, actor, target, channel, reason, bot FROM history "
                            "ORDER BY id DESC LIMIT $1",
                            PgParams().Integer(std::max(0, limit)), &result, false, error)
                      : Run("SELECT id, at, action, actor, target, channel, reason, bot FROM history "
                            "WHERE target_key = $2 OR actor_key = $2 ORDER BY id DESC LIMIT $1",
                            PgParams().Integer(std::max(0, limit)).Bytes(FoldName(name)), &result, false, error);
  if (!ok) return false;
  for (int row = 0; row < result.Rows(); ++row) {
    rows->push_back({result.Integer(row, 0), result.Integer(row, 1), result.Bytes(row, 2), result.Bytes(row, 3),
                     result.Bytes(row, 4), result.Bytes(row, 5), result.Bytes(row, 6), result.Bytes(row, 7)});
  }
  return true;
}

bool PgUsersStore::AddMail(Mail* mail, QString* error) {
  PgResult result;
  const bool ok = Run("INSERT INTO mail (recipient, sender, text, sent_at) VALUES ($1, $2, $3, $4) RETURNING id",
                      PgParams().Bytes(mail->Recipient).Bytes(mail->Sender).Bytes(mail->Text).Integer(mail->SentAt),
                      &result, true, error);
  // The new row's id from RETURNING.
  if (ok) mail->Id = result.Integer(0, 0);
  return ok;
}

// The claim lands only where no claim is still live (claimed_until at or before now); of two
// claims at the same now, the second finds claimed_until past now, changes nothing and gets
// *claimed false.
bool PgUsersStore::ClaimMail(qint64 id, qint64 until, qint64 now, bool* claimed, QString* error) {
  PgResult result;
  const bool ok = Run("UPDATE mail SET claimed_until = $1 WHERE id = $2 AND claimed_until <= $3",
                      PgParams().Integer(until).Integer(id).Integer(now), &result, true, error);
  if (claimed) *claimed = ok && result.Changed() > 0;
  return ok;
}

bool PgUsersStore::ReleaseMail(qint64 id, QString* error) {
  // Resetting to 0 lets the next claim with any now from 0 up take the mail.
  return Run("UPDATE mail SET claimed_until = 0 WHERE id = $1", PgParams().Integer(id), nullptr, true, error);
}

bool PgUsersStore::TakeMail(qint64 id, bool* taken, QString* error) {
  PgResult result;
  const bool ok = Run("DELETE FROM mail WHERE id = $1", PgParams().Integer(id), &result, true, error);
  // *taken is false when the mail was already gone.
  if (taken) *taken = ok && result.Changed() > 0;
  return ok;
}

// One statement: the claim is written where it may be, and the holder read
// either way (the outer query sees the table as it was before the claim).
bool PgUsersStore::ClaimVoice(const QByteArray& channel, const QByteArray& bot, bool operatorStatus, qint64 until,
                              qint64 now, QByteArray* holder, QString* error) {
  // The claim wins when the old one has run out, when the same bot renews it, or when the claimant
  // has operator status and the holder does not; holder comes out empty when the channel has no
  // row.
  PgResult result;
  const bool ok = Run(
      "WITH claim AS (INSERT INTO voices (channel, bot, operator, until) VALUES ($1, $2, $3, $4) "
      "ON CONFLICT (channel) DO UPDATE SET bot = excluded.bot, operator = excluded.operator, until = excluded.until "
      "WHERE voices.until <= $5 OR voices.bot = excluded.bot OR (excluded.operator <> 0 AND voices.operator = 0) "
      "RETURNING bot) "
      "SELECT bot FROM claim UNION ALL "
      "SELECT bot FROM voices WHERE channel = $1 AND NOT EXISTS (SELECT 1 FROM claim)",
      PgParams().Bytes(channel).Bytes(bot).Integer(operatorStatus ? 1 : 0).Integer(until).Integer(now), &result, false,
      error);
  // Voice claims run with change false, so they never move Generation.
  if (holder) *holder = ok ? result.Bytes(0, 0) : QByteArray();
  return ok;
}

bool PgUsersStore::ReleaseVoice(const QByteArray& channel, const QByteArray& bot, QString* error) {
  // Deletes only this bot's own claim; another bot's is left standing.
  return Run("DELETE FROM voices WHERE channel = $1 AND bot = $2", PgParams().Bytes(channel).Bytes(bot), nullptr, false,
             error);
}

bool PgUsersStore::GetValue(const QString& script, const QString& key, QString* value, bool* found, QString* error) {
  PgResult result;
  if (!Run("SELECT value FROM script_values WHERE script = $1 AND key = $2", PgParams().Text(script).Text(key), &result,
           false, error)) {
    return false;
  }
  *found = result.Rows() > 0;
  *value = *found ? result.Text(0, 0) : QString();
  return true;
}

bool PgUsersStore::PutValue(const QString& script, const QString& key, const QString& value, QString* error) {
  return Run(
      "INSERT INTO script_values (script, key, value) VALUES ($1, $2, $3) "
      "ON CONFLICT (script, key) DO UPDATE SET value = excluded.value",
      PgParams().Text(script).Text(key).Text(value), nullptr, false, error);
}

bool PgUsersStore::RemoveValue(const QString& script, const QString& key, QString* error) {
  return Run("DELETE FROM script_values WHERE script = $1 AND key = $2", PgParams().Text(script).Text(key), nullptr,
             false, error);
}

// Lengths are in bytes; COALESCE gives 0 when the script stores nothing, and the cast yields a
// bigint that Integer reads as 8 bytes.
bool PgUsersStore::ValueUsage(const QString& script, qint64* keys, qint64* bytes, QString* error) {
  PgResult result;
  if (!Run("SELECT count(*), COALESCE(sum(octet_length(key) + octet_length(value)), 0)::bigint "
           "FROM script_values WHERE script = $1",
           PgParams().Text(script), &result, false, error)) {
    return false;
  }
  *keys = result.Integer(0, 0);
  *bytes = result.Integer(0, 1);
  return true;
}

bool PgUsersStore::AllValues(std::vector<Stored>* values, QString* error) {
  values->clear();
  PgResult result;
  // COLLATE "C" orders by byte value, whatever the database's locale.
  if (!Run("SELECT script, key, value FROM script_values ORDER BY script COLLATE \"C\", key COLLATE \"C\"", PgParams(),
           &result, false, error)) {
    return false;
  }
  for (int row = 0; row < result.Rows(); ++row) {
    values->push_back({result.Text(row, 0), result.Text(row, 1), result.Text(row, 2)});
  }
  return true;
}

}  // namespace keeper
