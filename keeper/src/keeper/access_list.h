// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/entry.h"

#include <QByteArray>
#include <QHash>

#include <memory>

#include <vector>

namespace keeper {

// What the access list says about one account.
struct Standing {
  int Rank = 0;
  bool Safelist = false;
  bool Shitlist = false;
  // The entry that put the account on the shitlist (its reason), or null.
  const Entry* ShitlistedBy = nullptr;

  // Someone with a rank: the keeper answers only them.
  bool Ranked() const { return Rank > 0; }
  // Shitlisted and not safelisted: removed on sight.
  bool Unwanted() const { return Shitlist && !Safelist; }
};

// The access list in memory, made for one question asked on every join: what is
// this account's standing. Names are found in a hash table by their folded
// form; patterns are indexed by their literal beginning or end (and filtered by
// the lengths they can match), so a join usually tries only the few patterns
// that can match it. Whatever the patterns are, a join tries each at most once
// and each try is bounded by the pattern's length times ceil(name length / 64)
// word operations, with no backtracking (GlobPattern): a list built to defeat
// the index costs a join milliseconds, not seconds.
//
// An account's rank is the highest its own entry and the patterns it matches
// give. Its flags come from its own entry, where it has one; without one, from
// the patterns combined: safelisted if any says so, shitlisted if any says so.
// A shitlist entry counts only against a rank below its author's.
class AccessList {
public:
  AccessList();
  ~AccessList();
  AccessList(const AccessList&) = delete;
  AccessList& operator=(const AccessList&) = delete;

  void Assign(std::vector<Entry> entries);
  // Adds the entry or replaces the one with the same name in any letter case.
  void Put(const Entry& entry);
  bool Remove(const QByteArray& name);

  // The entry with this name or pattern text, in any letter case, or null.
  const Entry* Find(const QByteArray& name) const;
  Standing StandingOf(const QByteArray& account) const;
  // For a name: its own entry and the patterns that match it. For a pattern: the
  // entries whose names or pattern texts it matches. In the list's order.
  std::vector<const Entry*> Matching(const QByteArray& nameOrPattern) const;

  const std::vector<Entry>& Entries() const { return entries_; }
  qsizetype Size() const { return qsizetype(entries_.size()); }

private:
  struct PatternIndex;

  void RebuildIndex();

  std::vector<Entry> entries_;
  QHash<QByteArray, qsizetype> byText_;  // folded name or pattern text -> index
  std::unique_ptr<PatternIndex> patterns_;
};

}  // namespace keeper
