// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/sqlite_users_store.h"
#include "keeper/users_store.h"

namespace keeper {

// One keeper's view of a store that several keepers share (one connection for
// all the bots of a host). Everything goes to the store, except that what
// changed elsewhere is judged for this keeper alone: another keeper's write
// through the same connection is news to it, its own write is not, and
// another keeper's Load does not hide a change it has not loaded yet. A lost
// file is reported once to each keeper. Used on the store's thread only.
class SharedStoreView final : public UsersStore {
public:
  // The last data read, shared by the views of one store: a keeper that loads
  // at the generation it was read at gets a copy instead of reading it all
  // again, so a change read by a hundred keepers costs one read.
  struct LastLoad {
    qint64 generation = -1;  // the generation the data is up to date with; -1: none
    UsersSnapshot data;
  };

  // counted is the store itself when it counts generations (an open SQLite or
  // PostgreSQL store); null (a store that failed to open) passes everything
  // through. A SQLite store's lost file is told once to each keeper. last,
  // where given, is shared with the other views of the store.
  SharedStoreView(UsersStore& store, UsersStore* counted, LastLoad* last = nullptr)
      : store_(store), counted_(counted), sqlite_(dynamic_cast<SqliteUsersStore*>(counted)), last_(last) {}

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
  // History is no change to what a keeper loaded: straight to the store.
  bool AddHistory(HistoryRow* row, QString* error) override { return store_.AddHistory(row, error); }
  bool ReadHistory(const QByteArray& name, int limit, std::vector<HistoryRow>* rows, QString* error) override {
    return store_.ReadHistory(name, limit, rows, error);
  }
  void RecordAs(bool record, const QByteArray& bot) override { store_.RecordAs(record, bot); }
  bool ChangedElsewhere() override;
  ScriptValues* Values() override { return store_.Values(); }
  bool WatchChanges(std::function<void()> changed) override { return store_.WatchChanges(std::move(changed)); }
  // Claims are no change to what this keeper loaded: straight to the store.
  bool ClaimVoice(const QByteArray& channel, const QByteArray& bot, bool operatorStatus, qint64 until, qint64 now,
                  QByteArray* holder, QString* error) override {
    return store_.ClaimVoice(channel, bot, operatorStatus, until, now, holder, error);
  }
  bool ReleaseVoice(const QByteArray& channel, const QByteArray& bot, QString* error) override {
    return store_.ReleaseVoice(channel, bot, error);
  }
  qint64 Generation() override { return store_.Generation(); }

private:
  // Runs one change of this keeper's: a change it was up to date before is
  // not news to it afterwards.
  template <typename Change>
  bool Own(Change&& change);

  UsersStore& store_;
  UsersStore* counted_;
  SqliteUsersStore* sqlite_;
  LastLoad* last_;
  qint64 loaded_ = -1;  // the store's generation at this keeper's last Load
  QString lossLoaded_;  // the loss its last Load reported
};

}  // namespace keeper
