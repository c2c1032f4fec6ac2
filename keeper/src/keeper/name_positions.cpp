#include "keeper/name_positions.h"

#include <algorithm>

namespace keeper {

namespace {

// Rows of a byte no name holds, with room for the reads past their end.
constexpr qsizetype kRowsWords = 64 * NamePositions::kWordsAtOnce;
constexpr qsizetype kReadRoom = 3 * NamePositions::kWordsAtOnce;
const std::array<quint64, kRowsWords + kReadRoom> kNoRows{};

}  // namespace

void NamePositions::Assign(const QByteArray& name) {
  if (prepared_) {
    for (char c : folded_) std::fill_n(positions_.begin() + qsizetype(quint8(c)) * stride_, stride_, quint64(0));
    prepared_ = false;
  }
  folded_.resize(name.size());
  char* out = folded_.data();
  for (char c : name) *out++ = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  words_ = (folded_.size() + 63) / 64;
}

void NamePositions::Build() const {
  if (words_ > stride_ || positions_.empty()) {
    stride_ = std::max<qsizetype>(words_, 1);
    positions_.assign(std::size_t(256 * stride_), 0);
  }
  for (qsizetype i = 0; i < folded_.size(); ++i) {
    positions_[std::size_t(qsizetype(quint8(folded_[i])) * stride_ + (i >> 6))] |= quint64(1) << (i & 63);
  }
  prepared_ = true;
  if (words_ <= 1) return;
  if (words_ > kWordsAtOnce) {
    scratch_.resize(std::size_t(kWordsAtOnce));
    return;
  }
  rows_.fill(kNoRows.data());
  std::array<bool, 256> present{};
  qsizetype bytes = 0;
  for (char c : folded_) {
    if (!present[quint8(c)]) ++bytes;
    present[quint8(c)] = true;
  }
  shifted_.resize(std::size_t(bytes * kRowsWords + kReadRoom));
  quint64* out = shifted_.data();
  for (int c = 0; c < 256; ++c) {
    if (!present[std::size_t(c)]) continue;
    rows_[std::size_t(c)] = out;
    const quint64* in = positions_.data() + c * stride_;
    const auto word = [&](qsizetype w) { return w < words_ ? in[w] : 0; };
    for (int shift = 0; shift < 64; ++shift) {
      for (qsizetype w = 0; w < kWordsAtOnce; ++w) {
        *out++ = shift == 0 ? word(w) : (word(w) >> shift) | (word(w + 1) << (64 - shift));
      }
    }
  }
  std::fill_n(out, kReadRoom, quint64(0));
}

const quint64* NamePositions::ShiftAsYouGo(quint8 c, int shift, qsizetype first) const {
  const quint64* in = positions_.data() + qsizetype(c) * stride_;
  const auto word = [&](qsizetype w) { return w < words_ ? in[w] : 0; };
  for (qsizetype w = 0; w < kWordsAtOnce; ++w) {
    const qsizetype at = first + w;
    scratch_[std::size_t(w)] = shift == 0 ? word(at) : (word(at) >> shift) | (word(at + 1) << (64 - shift));
  }
  return scratch_.data();
}

}  // namespace keeper
