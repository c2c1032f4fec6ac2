#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace keeper {

// A name folded to lower case, and for every byte value the set of positions in
// the name that hold it: one bit a position, ceil(length / 64) words a byte
// value. With it a pattern finds every place a piece of itself occurs, 64
// positions at a time, by one shift and one AND per byte of the piece, however
// the name is made (see GlobPattern).
//
// The position table is made on first use, since most patterns are settled by
// their first and last bytes alone. One object may be given name after name: it
// clears only the positions the last name set.
class NamePositions {
public:
  NamePositions() = default;
  explicit NamePositions(const QByteArray& name) { Assign(name); }

  void Assign(const QByteArray& name);

  qsizetype Size() const { return folded_.size(); }
  const char* Folded() const { return folded_.constData(); }

  // The positions of byte c: bit i of word w stands for position 64w + i.
  // The word after the last is 0.
  const quint64* Row(quint8 c) const {
    if (!built_) Build();
    return bits_.data() + qsizetype(c) * stride_;
  }
  // Word w of the positions p at which the row's byte stands at p + offset.
  static quint64 ShiftedWord(const quint64* row, qsizetype w, qsizetype offset) {
    const qsizetype whole = w + (offset >> 6);
    const int part = int(offset & 63);
    if (part == 0) return row[whole];
    return (row[whole] >> part) | (row[whole + 1] << (64 - part));
  }

private:
  void Build() const;

  QByteArray folded_;
  mutable std::vector<quint64> bits_;  // bits_[c * stride_ + w]; all 0 but the built name's
  mutable qsizetype stride_ = 0;       // words a byte value, one more than the longest name needs
  mutable bool built_ = false;
};

}  // namespace keeper
