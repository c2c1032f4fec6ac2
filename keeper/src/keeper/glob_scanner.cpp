// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/glob_scanner.h"

namespace keeper {

GlobScanner::GlobScanner(const QByteArray& pattern) {
  QByteArray text;
  for (char c : pattern) {
    // A run of stars is kept as one star, so "a**b" becomes "a*b" and uses three of the 64 bits.
    if (c == '*' && text.endsWith('*')) continue;
    text += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  // A folded text longer than 64 bytes does not fit one word, so the unfolded pattern is handed to
  // GlobPattern.
  if (text.size() > 64) {
    whole_.emplace(pattern);
    return;
  }
  empty_ = text.isEmpty();
  if (empty_) return;
  minLength_ = text.size() - text.count('*');
  last_ = quint64(1) << (text.size() - 1);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const quint64 bit = quint64(1) << i;
    const char c = text[i];
    if (c == '*') {
      stars_ |= bit;
    } else if (c == '?') {
      // `?` sets its bit in every byte's entry, so any text byte may stand for it.
      for (quint64& takes : takes_) takes |= bit;
    } else {
      takes_[quint8(c)] |= bit;
      if (c >= 'a' && c <= 'z') takes_[quint8(c - 'a' + 'A')] |= bit;
    }
  }
  // A leading star is live before any byte, so it can match an empty run.
  start_ = stars_ & 1;
}

bool GlobScanner::Matches(const QByteArray& text) const {
  if (whole_) {
    positions_.Assign(text);
    return whole_->Matches(positions_);
  }
  if (empty_) return text.isEmpty();
  if (text.size() < minLength_) return false;
  quint64 bits = start_;
  quint64 from = 1;  // before the first byte, the start leads into the pattern's first
  for (char c : text) {
    // For "a*b" and "ab": 'a' gives bit 0 and then star bit 1; 'b' moves bit 1 on to bit 2, which
    // is last_, so it matches.
    bits = (((bits << 1) | from) & takes_[quint8(c)]) | (bits & stars_);
    bits |= (bits << 1) & stars_;
    // With no live bit, no later byte can revive one.
    if (!bits) return false;
    from = 0;
  }
  return bits & last_;
}

}  // namespace keeper
