#include "keeper/glob_pattern.h"

#include <bit>

namespace keeper {

GlobPattern::GlobPattern(const QByteArray& pattern) {
  text_.reserve(pattern.size());
  for (char c : pattern) {
    if (c == '*' && text_.endsWith('*')) continue;
    text_ += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  }
  const qsizetype first = text_.indexOf('*');
  star_ = first >= 0;
  head_ = star_ ? first : text_.size();
  tail_ = star_ ? text_.size() - 1 - text_.lastIndexOf('*') : 0;
  minLength_ = text_.size() - text_.count('*');
}

bool GlobPattern::PieceAt(qsizetype piece, qsizetype length, const char* name) const {
  const char* p = text_.constData() + piece;
  for (qsizetype i = 0; i < length; ++i) {
    if (p[i] != '?' && p[i] != name[i]) return false;
  }
  return true;
}

qsizetype GlobPattern::Find(qsizetype piece, qsizetype length, const NamePositions& name, qsizetype from,
                            qsizetype last) const {
  if (last < from) return -1;
  const char* p = text_.constData() + piece;
  for (qsizetype w = from >> 6; w <= last >> 6; ++w) {
    quint64 starts = ~quint64(0);
    if (w == from >> 6) starts &= ~quint64(0) << (from & 63);
    if (w == last >> 6) starts &= ~quint64(0) >> (63 - (last & 63));
    for (qsizetype i = 0; i < length && starts; ++i) {
      if (p[i] != '?') starts &= NamePositions::ShiftedWord(name.Row(quint8(p[i])), w, i);
    }
    if (starts) return w * 64 + std::countr_zero(starts);
  }
  return -1;
}

bool GlobPattern::Matches(const NamePositions& name) const {
  const qsizetype n = name.Size();
  if (!star_) return n == text_.size() && PieceAt(0, n, name.Folded());
  if (n < minLength_) return false;
  if (!PieceAt(0, head_, name.Folded())) return false;
  if (!PieceAt(text_.size() - tail_, tail_, name.Folded() + n - tail_)) return false;
  // The pieces between the first star and the last, each at its first place.
  const qsizetype end = n - tail_;
  const qsizetype stop = text_.size() - tail_ - 1;
  qsizetype at = head_;
  qsizetype piece = head_ + 1;
  while (piece < stop) {
    qsizetype length = 0;
    while (text_[piece + length] != '*') ++length;
    const qsizetype found = Find(piece, length, name, at, end - length);
    if (found < 0) return false;
    at = found + length;
    piece += length + 1;
  }
  return true;
}

}  // namespace keeper
