// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/rules/phrase_set.h"

#include <algorithm>

namespace keeper {

namespace {

// Only ASCII A to Z are lowered, and every other byte stays as it is, so the runs filed here and
// the runs Find looks up fold the same way.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// A run of one to three folded bytes as one number.
quint32 Key(const char* run, qsizetype length) {
  // The length sits in the top byte and the bytes fill the low ones in order, so "ab" gives
  // 0x02006261, and a run never shares a key with a shorter run that has the same leading bytes.
  quint32 key = quint32(length) << 24;
  for (qsizetype i = 0; i < length; ++i) key |= quint32(quint8(run[i])) << (8 * i);
  return key;
}

// The product wraps to 32 bits, so shifting by 16 leaves 0 to 65535: bit >> 6 picks one of the
// 1,024 filter words and bit & 63 picks the bit within it.
quint32 FilterBit(quint32 key) { return (key * 2654435761u) >> 16; }

bool Wildcard(char c) { return c == '*' || c == '?'; }

}  // namespace

PhraseSet::PhraseSet(const std::vector<QByteArray>& phrases) {
  for (qsizetype i = 0; i < qsizetype(phrases.size()); ++i) {
    const QByteArray& phrase = phrases[size_t(i)];
    // The '*' on each side makes the scanner match the phrase anywhere in a line, and its index i
    // is what Find returns.
    scanners_.emplace_back('*' + phrase + '*');
    QByteArray folded;
    for (char c : phrase) folded += Fold(c);
    // The longest literal run decides the length filed under (at most three);
    // of the runs of that length, the one with the fewest phrases so far.
    qsizetype longest = 0;
    // Each pass measures the literal run that starts at at, then skips the wildcard that ended it;
    // for "fr?e gold" the runs are "fr" and "e gold", so longest is 6 and the filed length is 3.
    for (qsizetype at = 0; at < folded.size();) {
      qsizetype end = at;
      while (end < folded.size() && !Wildcard(folded[end])) ++end;
      longest = std::max(longest, end - at);
      at = end + 1;
    }
    const qint32 item = qint32(i);
    if (longest == 0) {
      everywhere_.push_back(item);
      continue;
    }
    const qsizetype length = std::min<qsizetype>(longest, 3);
    quint32 best = 0;
    size_t bestCount = 0;
    bool found = false;
    // Only windows with no wildcard qualify, and the strict < keeps the first of several equally
    // used keys.
    for (qsizetype at = 0; at + length <= folded.size(); ++at) {
      bool literal = true;
      for (qsizetype j = at; j < at + length; ++j) literal = literal && !Wildcard(folded[j]);
      if (!literal) continue;
      const quint32 key = Key(folded.constData() + at, length);
      const auto it = byRun_.constFind(key);
      const size_t count = it == byRun_.constEnd() ? 0 : it->size();
      if (!found || count < bestCount) {
        best = key;
        bestCount = count;
        found = true;
      }
    }
    byRun_[best].push_back(item);
    // Find probes only the run lengths that some phrase was filed under.
    lengths_[size_t(length)] = true;
    const quint32 bit = FilterBit(best);
    filter_[bit >> 6] |= quint64(1) << (bit & 63);
  }
  // Stamps start at 0 and Find raises lookup_ before its first use, so no phrase counts as already
  // tried.
  triedAt_.assign(scanners_.size(), 0);
}

void PhraseSet::Consider(quint32 key, qsizetype& best, const QByteArray& line) const {
  const quint32 bit = FilterBit(key);
  // The filter can say yes for a key that was never filed, so the hash lookup still decides.
  if (!(filter_[bit >> 6] & (quint64(1) << (bit & 63)))) return;
  const auto it = byRun_.constFind(key);
  if (it == byRun_.constEnd()) return;
  for (const qint32 item : *it) {
    // A phrase filed under a run that the line holds twice is met twice, and the stamp makes sure
    // it is tried only once; items at or above best are skipped because only the lowest index is
    // returned.
    if (triedAt_[size_t(item)] == lookup_) continue;
    triedAt_[size_t(item)] = lookup_;
    if ((best < 0 || item < best) && scanners_[size_t(item)].Matches(line)) best = item;
  }
}

qsizetype PhraseSet::Find(const QByteArray& line) const {
  if (scanners_.empty()) return -1;
  // When the counter wraps to 0, every stamp is cleared so that an old stamp cannot equal a new
  // lookup number.
  if (++lookup_ == 0) {
    std::fill(triedAt_.begin(), triedAt_.end(), 0);
    lookup_ = 1;
  }
  qsizetype best = -1;
  for (const qint32 item : everywhere_) {
    if ((best < 0 || item < best) && scanners_[size_t(item)].Matches(line)) best = item;
  }
  if (byRun_.isEmpty()) return best;
  const qsizetype n = line.size();
  const char* bytes = line.constData();
  char run[3];
  // Each position yields its runs of one, two and three bytes, folded like the filed keys; runs
  // cut off by the end of the line are not formed.
  for (qsizetype i = 0; i < n; ++i) {
    run[0] = Fold(bytes[i]);
    if (lengths_[1]) Consider(Key(run, 1), best, line);
    if (i + 1 >= n) continue;
    run[1] = Fold(bytes[i + 1]);
    if (lengths_[2]) Consider(Key(run, 2), best, line);
    if (i + 2 >= n || !lengths_[3]) continue;
    run[2] = Fold(bytes[i + 2]);
    Consider(Key(run, 3), best, line);
  }
  return best;
}

}  // namespace keeper
