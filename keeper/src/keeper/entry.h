// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/ranks.h"
#include "keeper/rule.h"

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace keeper {

// One line of the access list: a user's name, or a pattern of names with `*`
// (any run of characters) and `?` (any one character). Names compare without
// regard to ASCII letter case, as the chat service compares them.
struct Entry {
  QByteArray Name;
  int Rank = 0;
  bool Safelist = false;  // never removed by the keeper
  bool Shitlist = false;  // removed on sight (unless safelisted)
  QByteArray Reason;      // why it is on the shitlist
  QByteArray AddedBy;     // who made or last changed the entry
  qint64 AddedAt = 0;     // when, in milliseconds since the Unix epoch
  // The rank AddedBy held then (kOwnerRank for the owner). A shitlist entry
  // never removes a user ranked as high, wherever that rank comes from.
  int AuthorRank = kOwnerRank;

  friend bool operator==(const Entry&, const Entry&) = default;
};

// A ban the keeper made in one channel. The server forgets its bans when the
// channel empties; the keeper remembers them and bans again whoever comes back.
struct Ban {
  QByteArray Channel;
  QByteArray Name;
  QByteArray Reason;
  QByteArray BannedBy;
  qint64 BannedAt = 0;
  int AuthorRank = kOwnerRank;  // the rank BannedBy held then; never removes a user ranked as high

  friend bool operator==(const Ban&, const Ban&) = default;
};

// A message left for a user, whispered when a bot next sees them join or whisper.
struct Mail {
  qint64 Id = 0;  // given by the store
  QByteArray Recipient;
  QByteArray Sender;
  QByteArray Text;
  qint64 SentAt = 0;
  // Until when a bot is delivering it (0: none is): others leave it alone
  // meanwhile, and it leaves the store only once its whisper has left the bot.
  qint64 ClaimedUntil = 0;

  friend bool operator==(const Mail&, const Mail&) = default;
};

// Everything a store holds, read in one go.
struct UsersSnapshot {
  std::vector<Entry> Entries;
  std::vector<Ban> Bans;
  std::vector<Mail> Mails;
  std::vector<Rule> Rules;
};

}  // namespace keeper
