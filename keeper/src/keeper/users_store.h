// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/entry.h"
#include "keeper/rule.h"
#include "keeper/script_values.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace keeper {

// Where a keeper's access list, bans and mail are kept. A keeper reads it whole
// when it starts and when another writer changed it, and writes each change
// through at once; it never reads it per chat line. Each call that changes
// something returns true only once the change is durable; on false, *error says
// why in one line and nothing was changed.
//
// The store records every change to the entries and rules, and every ban
// lifted, in its history, in the same transaction as the change (see
// HistoryRow for the words): the actor of a Put is the entry's or rule's
// AddedBy, of a Remove its `by`. Rows that changed nothing record nothing.
// Kicks and bans are the keeper's to record (AddHistory).
class UsersStore {
public:
  virtual ~UsersStore() = default;

  virtual bool Load(UsersSnapshot* snapshot, QString* error) = 0;

  // Adds the entry, or replaces the one with the same name in any letter case.
  virtual bool PutEntry(const Entry& entry, QString* error) = 0;
  // *removed tells whether there was such an entry; `by` is who removed it.
  virtual bool RemoveEntry(const QByteArray& name, const QByteArray& by, bool* removed, QString* error) = 0;

  virtual bool PutBan(const Ban& ban, QString* error) = 0;
  virtual bool RemoveBan(const QByteArray& channel, const QByteArray& name, const QByteArray& by, bool* removed,
                         QString* error) = 0;

  // Stores the mail and sets mail->Id.
  virtual bool AddMail(Mail* mail, QString* error) = 0;
  // Marks the mail as being delivered by this bot until `until` (milliseconds
  // since the epoch) unless another bot's claim still holds at `now`; *claimed
  // tells whether this call claimed it, so that of several bots seeing the
  // recipient at once, exactly one delivers it. A bot that stops meanwhile
  // leaves a claim that runs out, and the mail is delivered later.
  virtual bool ClaimMail(qint64 id, qint64 until, qint64 now, bool* claimed, QString* error) = 0;
  // Gives up a claim: the whisper could not leave.
  virtual bool ReleaseMail(qint64 id, QString* error) = 0;
  // Removes the mail (its whisper has left) and tells whether there was one.
  virtual bool TakeMail(qint64 id, bool* taken, QString* error) = 0;

  // Rules, read with the rest by Load (UsersSnapshot::Rules). PutRule adds the
  // rule, or replaces the one with its Id when that is not 0, and sets rule->Id
  // (a rule with an Id no longer there is added anew). A change to the rules is
  // a change like one to the entries: ChangedElsewhere, WatchChanges.
  virtual bool PutRule(Rule* rule, QString* error) {
    (void)rule;
    *error = QStringLiteral("this users database keeps no rules");
    return false;
  }
  virtual bool RemoveRule(qint64 id, const QByteArray& by, bool* removed, QString* error) {
    (void)id;
    (void)by;
    *removed = false;
    *error = QStringLiteral("this users database keeps no rules");
    return false;
  }

  // The record of removals and changes: adds a row (setting row->Id), dropping
  // the oldest beyond kHistoryRows. History is no change to what a keeper
  // loaded: it never makes ChangedElsewhere true nor calls WatchChanges.
  virtual bool AddHistory(HistoryRow* row, QString* error) {
    (void)row;
    *error = QStringLiteral("this users database keeps no history");
    return false;
  }
  // The newest `limit` rows, newest first; where `name` is not empty, only
  // rows whose Target or Actor is that name (any letter case).
  virtual bool ReadHistory(const QByteArray& name, int limit, std::vector<HistoryRow>* rows, QString* error) {
    (void)name;
    (void)limit;
    rows->clear();
    *error = QStringLiteral("this users database keeps no history");
    return false;
  }

  // The bot named in the history rows the store records itself for the
  // changes that follow (empty: none, a change made in the client's window);
  // with record false it records none (a copy of a whole database, whose
  // history is copied as it was).
  virtual void RecordAs(bool record, const QByteArray& bot) {
    (void)record;
    (void)bot;
  }

  // Cheap: whether anyone else (another connection, another process) changed the
  // store since this one last loaded or wrote it. A host polls it now and then.
  virtual bool ChangedElsewhere() = 0;

  // Calls changed, on the thread the store lives on, soon after another writer
  // (another connection or process) may have changed the entries, bans or mail,
  // so that the host need not poll ChangedElsewhere. False where the store
  // cannot tell; the host polls then. Set once, before the first job.
  virtual bool WatchChanges(std::function<void()> changed) {
    (void)changed;
    return false;
  }

  // One voice per channel: of the bots that share this store and sit in one
  // channel, one answers commands and acts on sight. Claims or renews the
  // voice of `channel` for `bot` until `until` (milliseconds since the epoch).
  // The claim succeeds when nobody holds it at `now` (the holder's claim ran
  // out), when `bot` holds it already, or when `bot` is an operator and the
  // holder is not. *holder is the bot holding the voice after the call.
  // Claims and releases are not changes to the entries: they never make
  // ChangedElsewhere true nor call the WatchChanges callback.
  virtual bool ClaimVoice(const QByteArray& channel, const QByteArray& bot, bool operatorStatus, qint64 until,
                          qint64 now, QByteArray* holder, QString* error) = 0;
  // Gives the voice up if `bot` holds it (the bot left the channel or stops).
  virtual bool ReleaseVoice(const QByteArray& channel, const QByteArray& bot, QString* error) = 0;

  // Grows with every change: this store's own and, as far as it has heard of
  // them, other writers'. Several keepers sharing one store each keep the
  // generation they last loaded, to tell another's change from their own.
  // Always 0 where the store does not count them.
  virtual qint64 Generation() { return 0; }
  // The generation the last Load's data is up to date with, where the store
  // can tell it (a change heard of during the Load that the Load saw counts);
  // -1 where it cannot, and the generation read before the Load stands.
  virtual qint64 LoadedGeneration() { return -1; }

  // The values of user scripts kept beside the users, or null where this store
  // keeps none: a job run through a StoreAccess reaches them here.
  virtual ScriptValues* Values() { return nullptr; }
};

}  // namespace keeper
