#pragma once

#include "keeper/entry.h"

#include <QString>

namespace keeper {

// Where a keeper's access list, bans and mail are kept. A keeper reads it whole
// when it starts and when another writer changed it, and writes each change
// through at once; it never reads it per chat line. Each call that changes
// something returns true only once the change is durable; on false, *error says
// why in one line and nothing was changed.
class UsersStore {
public:
  virtual ~UsersStore() = default;

  virtual bool Load(UsersSnapshot* snapshot, QString* error) = 0;

  // Adds the entry, or replaces the one with the same name in any letter case.
  virtual bool PutEntry(const Entry& entry, QString* error) = 0;
  // *removed tells whether there was such an entry.
  virtual bool RemoveEntry(const QByteArray& name, bool* removed, QString* error) = 0;

  virtual bool PutBan(const Ban& ban, QString* error) = 0;
  virtual bool RemoveBan(const QByteArray& channel, const QByteArray& name, bool* removed, QString* error) = 0;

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

  // Cheap: whether anyone else (another connection, another process) changed the
  // store since this one last loaded or wrote it. A host polls it now and then.
  virtual bool ChangedElsewhere() = 0;
};

}  // namespace keeper
