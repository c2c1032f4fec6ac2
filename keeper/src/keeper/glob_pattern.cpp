// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/glob_pattern.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace keeper {

namespace {

// kFrom[k]: the positions k and after of a name of up to 256 bytes, as four words.
constexpr auto kFrom = [] {
  std::array<std::array<quint64, 4>, 257> table{};
  for (int k = 0; k < 257; ++k) {
    for (int w = 0; w < 4; ++w) {
      const int low = k - 64 * w;
      table[std::size_t(k)][std::size_t(w)] = low <= 0 ? ~quint64(0) : low >= 64 ? 0 : ~quint64(0) << low;
    }
  }
  return table;
}();

}  // namespace

GlobPattern::GlobPattern(const QByteArray& pattern) {
  for (char c : pattern) {
    if (c == '*' && !text_.isEmpty() && text_.back() == '*') continue;
    text_.append((c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c);
  }
  const char* begin = text_.constData();
  const char* end = begin + text_.size();
  const char* first = std::find(begin, end, '*');
  star_ = first != end;
  head_ = qint32(first - begin);
  qsizetype last = text_.size() - 1;
  while (last >= 0 && text_[last] != '*') --last;
  tail_ = star_ ? qint32(text_.size() - 1 - last) : 0;
  minLength_ = qint32(text_.size() - std::count(begin, end, '*'));
  if (text_.size() > 64 || !star_) return;
  for (qsizetype i = 0; i < text_.size(); ++i) stars_ |= quint64(text_[i] == '*') << i;
  qsizetype previous = -1;  // where the last piece's length is written
  for (qsizetype piece = head_ + 1; piece < last;) {
    const qsizetype length = std::countr_zero(stars_ >> piece);
    if (previous >= 0 && std::all_of(&text_[piece], &text_[piece] + length, [](char c) { return c == '?'; })) {
      // `P*??*` is `P??*`: a piece of wildcards alone joins the one before it.
      literals_[previous] = quint8(literals_[previous] + length);
      piece += length + 1;
      continue;
    }
    previous = literals_.size();
    literals_.append(quint8(length));
    const qsizetype count = literals_.size();
    literals_.append(0);
    for (qsizetype i = 0; i < length; ++i) {
      if (text_[piece + i] == '?') continue;
      literals_.append(quint8(text_[piece + i]));
      literals_.append(quint8(i));
      ++literals_[count];
    }
    piece += length + 1;
  }
}

// The middle pieces in [at, end) of a name of up to 256 bytes, each found
// across the whole name at once: every literal byte of the piece keeps the
// starts at which it stands. A piece found nowhere ends the match; starts past
// the last that fits are left in and refused once the first start is known.
bool GlobPattern::MiddleByLiterals(const NamePositions& name, qsizetype at, qsizetype end) const {
  constexpr qsizetype kSpan = NamePositions::kWordsAtOnce;
  const quint8* op = literals_.constData();
  const quint8* const stop = op + literals_.size();
  const bool oneWord = name.Words() == 1;
  while (op < stop) {
    const qsizetype length = op[0];
    const qsizetype count = op[1];
    op += 2;
    const qsizetype last = end - length;
    if (last < at) return false;
    qsizetype found;
    if (oneWord) {
      quint64 starts = ~quint64(0) << at;
      for (qsizetype k = 0; k < count; ++k) starts &= name.Positions(op[2 * k]) >> op[2 * k + 1];
      if (!starts) return false;
      found = std::countr_zero(starts);
    } else {
      const std::array<quint64, 4>& from = kFrom[std::size_t(at)];
      quint64 s0 = from[0], s1 = from[1], s2 = from[2], s3 = from[3];
      for (qsizetype k = 0; k < count; ++k) {
        const quint64* row = name.KeptRows(op[2 * k]) + op[2 * k + 1] * kSpan;
        s0 &= row[0];
        s1 &= row[1];
        s2 &= row[2];
        s3 &= row[3];
      }
      if (!(s0 | s1 | s2 | s3)) return false;
      found = s0   ? std::countr_zero(s0)
              : s1 ? 64 + std::countr_zero(s1)
              : s2 ? 128 + std::countr_zero(s2)
                   : 192 + std::countr_zero(s3);
    }
    if (found > last) return false;
    at = found + length;
    op += 2 * count;
  }
  return true;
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
  constexpr qsizetype kSpan = NamePositions::kWordsAtOnce;
  static_assert(kSpan == 4);
  const char* p = text_.constData() + piece;
  // Every byte of the piece keeps the starts at which it stands.
  if (name.Words() == 1) {
    quint64 starts = (~quint64(0) << from) & (~quint64(0) >> (63 - last));
    for (qsizetype i = 0; i < length && starts; ++i) {
      if (p[i] != '?') starts &= name.Positions(quint8(p[i])) >> i;
    }
    return starts ? std::countr_zero(starts) : -1;
  }
  // The starts in [from, last] of word w of kSpan words from word first.
  const auto range = [&](qsizetype first, qsizetype w) {
    const qsizetype low = std::max<qsizetype>(from - 64 * (first + w), 0);
    const qsizetype high = std::min<qsizetype>(last - 64 * (first + w), 63);
    return low > high ? quint64(0) : (~quint64(0) << low) & (~quint64(0) >> (63 - high));
  };
  // kSpan words at a time, held apart so they stay in registers.
  for (qsizetype first = from >> 6; first <= last >> 6; first += kSpan) {
    quint64 s0 = range(first, 0), s1 = range(first, 1), s2 = range(first, 2), s3 = range(first, 3);
    for (qsizetype i = 0; i < length; ++i) {
      if (p[i] == '?') continue;
      const quint64* row = name.Shifted(quint8(p[i]), int(i & 63), first + (i >> 6));
      s0 &= row[0];
      s1 &= row[1];
      s2 &= row[2];
      s3 &= row[3];
      if (!(s0 | s1 | s2 | s3)) break;
    }
    if (s0) return first * 64 + std::countr_zero(s0);
    if (s1) return first * 64 + 64 + std::countr_zero(s1);
    if (s2) return first * 64 + 128 + std::countr_zero(s2);
    if (s3) return first * 64 + 192 + std::countr_zero(s3);
  }
  return -1;
}

bool GlobPattern::Matches(const NamePositions& name) const {
  constexpr qsizetype kSpan = NamePositions::kWordsAtOnce;
  const qsizetype n = name.Size();
  if (!star_) return n == text_.size() && PieceAt(0, n, name.Folded());
  if (n < minLength_) return false;
  if (!PieceAt(0, head_, name.Folded())) return false;
  if (!PieceAt(text_.size() - tail_, tail_, name.Folded() + n - tail_)) return false;
  // The pieces between the first star and the last, each at its first place.
  const qsizetype stop = text_.size() - tail_ - 1;
  qsizetype piece = head_ + 1;
  if (piece >= stop) return true;
  name.Prepare();
  if (!literals_.isEmpty() && name.Words() <= kSpan) return MiddleByLiterals(name, head_, n - tail_);
  // A longer pattern or name: piece by piece, kSpan words of the name at a time.
  const char* text = text_.constData();
  const qsizetype end = n - tail_;
  qsizetype at = head_;
  while (piece < stop) {
    const qsizetype length =
        stars_
            ? std::countr_zero(stars_ >> piece)
            : static_cast<const char*>(std::memchr(text + piece, '*', std::size_t(stop + 1 - piece))) - (text + piece);
    const qsizetype last = end - length;
    if (last < at) return false;
    const qsizetype found = Find(piece, length, name, at, last);
    if (found < 0) return false;
    at = found + length;
    piece += length + 1;
  }
  return true;
}

}  // namespace keeper
