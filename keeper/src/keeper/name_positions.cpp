#include "keeper/name_positions.h"

#include <algorithm>

namespace keeper {

void NamePositions::Assign(const QByteArray& name) {
  if (built_) {
    for (char c : folded_) {
      quint64* words = bits_.data() + qsizetype(quint8(c)) * stride_;
      std::fill(words, words + stride_, quint64(0));
    }
    built_ = false;
  }
  folded_.resize(name.size());
  char* out = folded_.data();
  for (char c : name) *out++ = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

void NamePositions::Build() const {
  const qsizetype needed = (folded_.size() + 63) / 64 + 1;
  if (needed > stride_) {
    stride_ = needed;
    bits_.assign(std::size_t(256 * stride_), 0);
  }
  for (qsizetype i = 0; i < folded_.size(); ++i) {
    bits_[std::size_t(qsizetype(quint8(folded_[i])) * stride_ + (i >> 6))] |= quint64(1) << (i & 63);
  }
  built_ = true;
}

}  // namespace keeper
