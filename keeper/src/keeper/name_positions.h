// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QVarLengthArray>
#include <QtGlobal>

#include <array>
#include <vector>

namespace keeper {

// A name folded to lower case, and for every byte value the set of positions in
// the name that hold it: one bit a position, ceil(length / 64) words a byte
// value. With it a pattern finds every place a piece of itself occurs, 64
// positions at a time, by one AND per byte of the piece and word of the name,
// however the name is made (see GlobPattern).
//
// A piece's byte at offset i needs the positions moved down by i. For a name
// of one word that is one shift. For names of two to four words (up to 256
// bytes, the longest the server gives) the 64 shifts of each byte the name
// holds are made once, when the first pattern asks (at most 512 KiB), and
// every pattern after it reads them. Longer names shift as they go.
//
// Nothing is made before a pattern asks, since most patterns are settled by
// their first and last bytes alone; then only the bytes the name holds get a
// row, so a short name costs no allocation.
class NamePositions {
public:
  // Words a shifted row gives at once.
  static constexpr qsizetype kWordsAtOnce = 4;

  NamePositions() = default;
  explicit NamePositions(const QByteArray& name) { Assign(name); }
  NamePositions(const NamePositions&) = delete;
  NamePositions& operator=(const NamePositions&) = delete;

  // The name's bytes are read, not copied, while the name has no capital
  // letter: it must outlive this object's use.
  void Assign(const QByteArray& name);
  // Makes the tables; call before Positions or Shifted.
  void Prepare() const {
    if (!prepared_) Build();
  }

  qsizetype Size() const { return size_; }
  const char* Folded() const { return folded_; }
  // Words a row: ceil(Size() / 64).
  qsizetype Words() const { return words_; }

  // For a name of one word: the positions of byte c.
  quint64 Positions(quint8 c) const { return positions_[slot_[c]]; }

  // For a longer name: kWordsAtOnce words, from word first, of the positions p
  // at which byte c stands at p + shift (0 <= shift < 64), where bit b of
  // word w stands for p = 64w + b. Words from the name's last + 1 on may hold
  // anything, and first may run up to 2 * kWordsAtOnce words past it. For a
  // name of more than kWordsAtOnce words the words are valid until the next call.
  const quint64* Shifted(quint8 c, int shift, qsizetype first) const {
    if (words_ <= kWordsAtOnce) return rows_[c] + shift * kWordsAtOnce + first;
    return ShiftAsYouGo(c, shift, first);
  }

  // For a name of two to kWordsAtOnce words: the 64 shifted rows of byte c,
  // one after the other, kWordsAtOnce words each, as Shifted gives them.
  const quint64* KeptRows(quint8 c) const { return rows_[c]; }

private:
  void Build() const;
  const quint64* ShiftAsYouGo(quint8 c, int shift, qsizetype first) const;

  // The name itself when it has no capital letter (it must outlive its use
  // here), else own_.
  const char* folded_ = "";
  qsizetype size_ = 0;
  QByteArray own_;
  qsizetype words_ = 0;
  mutable bool prepared_ = false;
  // Word w of the positions of byte c: positions_[slot_[c] * words_ + w]. Slot
  // 0, for the bytes the name lacks, is all 0.
  mutable std::array<quint16, 256> slot_;
  mutable QVarLengthArray<quint64, 65> positions_;
  // Names of two to four words: the 64 shifted rows of kWordsAtOnce words of
  // each byte; of a byte the name lacks, zeros.
  mutable std::vector<const quint64*> rows_;  // 256, made for such a name
  mutable std::vector<quint64> shifted_;
  mutable std::vector<quint64> scratch_;
};

}  // namespace keeper
