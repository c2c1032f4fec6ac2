// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/users_store.h"

#include <QString>

namespace keeper {

struct CopiedUsers {
  qint64 Entries = 0;
  qint64 Bans = 0;
  qint64 Mails = 0;
  qint64 Values = 0;
  qint64 Rules = 0;
  qint64 History = 0;
};

// Copies everything one users database holds into another that holds nothing
// yet (a SQLite file into a PostgreSQL database or back, or either into its
// own kind): the access list, the bans, the waiting mail (given new numbers
// in the same order, and no claims), the values of user scripts, the rules
// (keeping their numbers, which the history names) and the history as it was
// (no row added for the copy itself). Voices
// are a running bot's, not copied. On false *error says why in one line;
// what was copied before a failure stays in the destination.
bool CopyUsers(UsersStore& from, UsersStore& to, CopiedUsers* copied, QString* error);

}  // namespace keeper
