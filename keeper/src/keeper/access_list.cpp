// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/access_list.h"

#include "keeper/glob_pattern.h"
#include "keeper/glob_scanner.h"
#include "keeper/name_positions.h"
#include "keeper/name_rules.h"

#include <algorithm>

namespace keeper {

namespace {

// A pattern as the index keeps it: read once, with the entry it stands for.
struct IndexedPattern {
  qsizetype entry;
  GlobPattern pattern;
};

quint32 Key(const char* bytes, qsizetype length) {
  quint32 key = quint32(length) << 16;
  for (qsizetype i = 0; i < length; ++i) key |= quint32(quint8(bytes[i])) << (8 * i);
  return key;
}

}  // namespace

// Each pattern sits in exactly one bucket: by its first two literal bytes (or
// its only one), or, for a pattern that starts with a wildcard, by its last two
// literal bytes (or one); a pattern with wildcards at both ends (`*spam*`), by
// the first two literal bytes in a row inside it, which a matching name must
// hold somewhere. Only patterns with no such pair (`*a*`, `?*`) go in the short
// list that every name tries.
//
// The buckets only spare work in the usual case: a list made to defeat them
// puts every pattern in the buckets a name visits. The bound holds anyway:
// each pattern sits in one bucket and each bucket is visited once a name, so a
// name tries each pattern at most once, and one try costs at most the
// pattern's length times ceil(name length / 64) word operations, with no
// backtracking (GlobPattern). For a pattern of up to 64 bytes and a name of up
// to 256 that is at most 64 ANDs of four words and 32 lookups of a first set
// bit: 20,000 such patterns cost a join a few milliseconds, not seconds.
struct AccessList::PatternIndex {
  QHash<quint32, std::vector<IndexedPattern>> byPrefix;
  QHash<quint32, std::vector<IndexedPattern>> bySuffix;
  QHash<quint32, std::vector<IndexedPattern>> byInnerPair;
  std::vector<IndexedPattern> rest;

  void Add(qsizetype entry, const QByteArray& folded) {
    IndexedPattern item{entry, GlobPattern(folded)};
    qsizetype prefix = 0;
    while (prefix < folded.size() && prefix < 2 && folded[prefix] != '*' && folded[prefix] != '?') ++prefix;
    if (prefix > 0) {
      byPrefix[Key(folded.constData(), prefix)].push_back(std::move(item));
      return;
    }
    qsizetype suffix = 0;
    while (suffix < folded.size() && suffix < 2 && folded[folded.size() - 1 - suffix] != '*' &&
           folded[folded.size() - 1 - suffix] != '?') {
      ++suffix;
    }
    if (suffix > 0) {
      bySuffix[Key(folded.constData() + folded.size() - suffix, suffix)].push_back(std::move(item));
      return;
    }
    const auto literal = [&](qsizetype i) { return folded[i] != '*' && folded[i] != '?'; };
    for (qsizetype i = 0; i + 1 < folded.size(); ++i) {
      if (literal(i) && literal(i + 1)) {
        byInnerPair[Key(folded.constData() + i, 2)].push_back(std::move(item));
        return;
      }
    }
    rest.push_back(std::move(item));
  }

  // Gives back what the buckets reserved for growth.
  void Trim() {
    for (auto* buckets : {&byPrefix, &bySuffix, &byInnerPair}) {
      for (std::vector<IndexedPattern>& items : *buckets) items.shrink_to_fit();
    }
    rest.shrink_to_fit();
  }

  template <typename Visit>
  void ForEachMatch(const QByteArray& folded, Visit&& visit) const {
    const NamePositions name(folded);
    const auto tryAll = [&](const std::vector<IndexedPattern>& items) {
      for (const IndexedPattern& item : items) {
        if (item.pattern.Matches(name)) visit(item.entry);
      }
    };
    const auto tryBucket = [&](const QHash<quint32, std::vector<IndexedPattern>>& buckets, quint32 key) {
      const auto it = buckets.constFind(key);
      if (it != buckets.constEnd()) tryAll(*it);
    };
    const qsizetype n = folded.size();
    if (n >= 1) {
      tryBucket(byPrefix, Key(folded.constData(), 1));
      tryBucket(bySuffix, Key(folded.constData() + n - 1, 1));
    }
    if (n >= 2) {
      tryBucket(byPrefix, Key(folded.constData(), 2));
      tryBucket(bySuffix, Key(folded.constData() + n - 2, 2));
    }
    if (!byInnerPair.isEmpty()) {
      // Each pair the name holds, once.
      std::vector<quint32> pairs;
      pairs.reserve(std::size_t(std::max<qsizetype>(n - 1, 0)));
      for (qsizetype i = 0; i + 1 < n; ++i) pairs.push_back(Key(folded.constData() + i, 2));
      std::sort(pairs.begin(), pairs.end());
      pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
      for (quint32 pair : pairs) tryBucket(byInnerPair, pair);
    }
    tryAll(rest);
  }
};

AccessList::AccessList() : patterns_(std::make_unique<PatternIndex>()) {}
AccessList::~AccessList() = default;

void AccessList::Assign(std::vector<Entry> entries) {
  entries_.clear();
  byText_.clear();
  for (Entry& entry : entries) {
    const QByteArray folded = FoldName(entry.Name);
    const auto it = byText_.constFind(folded);
    if (it != byText_.constEnd()) {
      entries_[*it] = std::move(entry);
    } else {
      byText_.insert(folded, qsizetype(entries_.size()));
      entries_.push_back(std::move(entry));
    }
  }
  RebuildIndex();
}

void AccessList::Put(const Entry& entry) {
  const QByteArray folded = FoldName(entry.Name);
  const auto it = byText_.constFind(folded);
  if (it != byText_.constEnd()) {
    // The same text at the same place: the pattern index stays as it is.
    entries_[*it] = entry;
    return;
  }
  byText_.insert(folded, qsizetype(entries_.size()));
  entries_.push_back(entry);
  // Added last, as a rebuild would add it.
  if (IsPattern(entry.Name)) patterns_->Add(qsizetype(entries_.size()) - 1, folded);
}

bool AccessList::Remove(const QByteArray& name) {
  const QByteArray folded = FoldName(name);
  const auto it = byText_.constFind(folded);
  if (it == byText_.constEnd()) return false;
  const qsizetype index = *it;
  const bool pattern = IsPattern(entries_[index].Name);
  byText_.erase(it);
  const qsizetype last = qsizetype(entries_.size()) - 1;
  if (index != last) {
    entries_[index] = std::move(entries_[last]);
    byText_[FoldName(entries_[index].Name)] = index;
  }
  entries_.pop_back();
  // A moved pattern changes its index, so the pattern index is rebuilt then too.
  if (pattern || (index != last && IsPattern(entries_[index].Name))) RebuildIndex();
  return true;
}

const Entry* AccessList::Find(const QByteArray& name) const {
  const auto it = byText_.constFind(FoldName(name));
  return it == byText_.constEnd() ? nullptr : &entries_[*it];
}

Standing AccessList::StandingOf(const QByteArray& account) const {
  Standing standing;
  if (account.isEmpty()) return standing;
  const QByteArray folded = FoldName(account);
  const Entry* own = nullptr;
  const auto it = byText_.constFind(folded);
  if (it != byText_.constEnd() && !IsPattern(entries_[*it].Name)) own = &entries_[*it];
  std::vector<const Entry*> matched;
  patterns_->ForEachMatch(folded, [&](qsizetype index) { matched.push_back(&entries_[index]); });
  // The rank is the highest the account holds, from its own entry or any pattern.
  standing.Rank = own ? own->Rank : 0;
  for (const Entry* entry : matched) standing.Rank = std::max(standing.Rank, entry->Rank);
  // A shitlist entry counts only against users ranked below its author.
  const auto shitlists = [&](const Entry& entry) { return entry.Shitlist && entry.AuthorRank > standing.Rank; };
  if (own) {
    standing.Safelist = own->Safelist;
    standing.Shitlist = shitlists(*own);
    standing.ShitlistedBy = standing.Shitlist ? own : nullptr;
    return standing;
  }
  for (const Entry* entry : matched) {
    standing.Safelist = standing.Safelist || entry->Safelist;
    if (shitlists(*entry) && !standing.Shitlist) {
      standing.Shitlist = true;
      standing.ShitlistedBy = entry;
    }
  }
  return standing;
}

std::vector<const Entry*> AccessList::Matching(const QByteArray& nameOrPattern) const {
  std::vector<qsizetype> found;
  if (IsPattern(nameOrPattern)) {
    // One pattern made ready once, then each entry's text read once.
    const GlobScanner pattern(nameOrPattern);
    for (qsizetype i = 0; i < qsizetype(entries_.size()); ++i) {
      if (pattern.Matches(entries_[i].Name)) found.push_back(i);
    }
  } else {
    const QByteArray folded = FoldName(nameOrPattern);
    const auto it = byText_.constFind(folded);
    if (it != byText_.constEnd()) found.push_back(*it);
    patterns_->ForEachMatch(folded, [&](qsizetype index) { found.push_back(index); });
    std::sort(found.begin(), found.end());
  }
  std::vector<const Entry*> entries;
  entries.reserve(found.size());
  for (qsizetype i : found) entries.push_back(&entries_[i]);
  return entries;
}

void AccessList::RebuildIndex() {
  patterns_ = std::make_unique<PatternIndex>();
  for (qsizetype i = 0; i < qsizetype(entries_.size()); ++i) {
    if (IsPattern(entries_[i].Name)) patterns_->Add(i, FoldName(entries_[i].Name));
  }
  patterns_->Trim();
}

}  // namespace keeper
