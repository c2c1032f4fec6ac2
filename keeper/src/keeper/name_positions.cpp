// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/name_positions.h"

#include <algorithm>

namespace keeper {

namespace {

// Rows of a byte no name holds, with room for the reads past their end.
constexpr qsizetype kRowsWords = 64 * NamePositions::kWordsAtOnce;
// Shifted lets first run up to 2 * kWordsAtOnce words past the name's last word and then reads
// kWordsAtOnce words, so 3 * kWordsAtOnce zero words after the last row keep every such read
// inside the array.
constexpr qsizetype kReadRoom = 3 * NamePositions::kWordsAtOnce;
// One shared row set of zeros, 64 shifts of kWordsAtOnce words plus the read room, stands in for
// every byte the name lacks, so those bytes cost no allocation.
const std::array<quint64, kRowsWords + kReadRoom> kNoRows{};

}  // namespace

// Clears prepared_ so the next Prepare rebuilds for the new name; words_ rounds up, so 100 bytes
// give 2 words and an empty name gives 0.
void NamePositions::Assign(const QByteArray& name) {
  prepared_ = false;
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  size_ = name.size();
  if (std::none_of(name.begin(), name.end(), upper)) {
    folded_ = name.constData();
  } else {
    own_.resize(size_);
    char* out = own_.data();
    for (char c : name) *out++ = upper(c) ? char(c - 'A' + 'a') : c;
    folded_ = own_.constData();
  }
  words_ = (size_ + 63) / 64;
}

// Each distinct byte gets a slot from 1 in the order it first appears, and slot 0 stays all zeros
// for absent bytes; the stride is at least 1 so an empty name still has that zero row.
void NamePositions::Build() const {
  slot_.fill(0);
  qsizetype used = 1;
  for (qsizetype i = 0; i < size_; ++i) {
    const char c = folded_[i];
    if (!slot_[quint8(c)]) slot_[quint8(c)] = quint16(used++);
  }
  const qsizetype stride = std::max<qsizetype>(words_, 1);
  positions_.resize(used * stride);
  std::fill(positions_.begin(), positions_.end(), quint64(0));
  for (qsizetype i = 0; i < size_; ++i) {
    // Position i sets bit i & 63 of word i >> 6: position 70 sets bit 6 of word 1 in its byte's
    // row.
    positions_[slot_[quint8(folded_[i])] * stride + (i >> 6)] |= quint64(1) << (i & 63);
  }
  prepared_ = true;
  // A one-word name is read straight from positions_; a name longer than kWordsAtOnce words only
  // gets the scratch buffer ShiftAsYouGo fills.
  if (words_ <= 1) return;
  if (words_ > kWordsAtOnce) {
    scratch_.resize(std::size_t(kWordsAtOnce));
    return;
  }
  rows_.assign(256, kNoRows.data());
  shifted_.resize(std::size_t((used - 1) * kRowsWords + kReadRoom));
  quint64* out = shifted_.data();
  for (int c = 0; c < 256; ++c) {
    if (!slot_[std::size_t(c)]) continue;
    rows_[std::size_t(c)] = out;
    const quint64* in = positions_.data() + slot_[std::size_t(c)] * stride;
    const auto word = [&](qsizetype w) { return w < words_ ? in[w] : 0; };
    // Word w of the row for shift s joins word w moved down by s with the low bits of word w + 1
    // moved up, so bit b stands for position 64w + b + s; words past the name read as 0.
    for (int shift = 0; shift < 64; ++shift) {
      for (qsizetype w = 0; w < kWordsAtOnce; ++w) {
        *out++ = shift == 0 ? word(w) : (word(w) >> shift) | (word(w + 1) << (64 - shift));
      }
    }
  }
  std::fill_n(out, kReadRoom, quint64(0));
}

// Makes just the kWordsAtOnce words asked for, by the same shift as the kept rows, into scratch_,
// which the next call overwrites.
const quint64* NamePositions::ShiftAsYouGo(quint8 c, int shift, qsizetype first) const {
  const quint64* in = positions_.data() + slot_[c] * words_;
  const auto word = [&](qsizetype w) { return w < words_ ? in[w] : 0; };
  for (qsizetype w = 0; w < kWordsAtOnce; ++w) {
    const qsizetype at = first + w;
    scratch_[std::size_t(w)] = shift == 0 ? word(at) : (word(at) >> shift) | (word(at + 1) << (64 - shift));
  }
  return scratch_.data();
}

}  // namespace keeper
