// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/name_positions.h"

#include <QByteArray>
#include <QVarLengthArray>
#include <QtGlobal>

namespace keeper {

// A pattern of names read once, to be tried against many names: `*` any run of
// bytes (none included), `?` any one byte, every other byte itself in any ASCII
// letter case.
//
// The stars cut the pattern into pieces of fixed length: the head (before the
// first star) must stand at the start of the name, the tail (after the last)
// at its end, and the pieces between them in order, each after the one before.
// Taking each middle piece at the first place it occurs leaves the most room to
// the ones after it, so no choice is ever undone: the head and the tail are
// compared byte by byte, and each middle piece is looked for once, from where
// the last one ended, 64 name positions at a time (NamePositions). The cost of
// one pattern is at most its length times ceil(name length / 64) word
// operations, whatever the pattern and the name hold: for a pattern of 64
// bytes and a name of 256, some 256 ANDs.
//
// A pattern of up to 64 bytes is kept inside the object, with its middle
// pieces written out as their literal bytes and offsets (the `?` left out), so
// the patterns of a list lie side by side in memory and are read in one sweep.
class GlobPattern {
public:
  explicit GlobPattern(const QByteArray& pattern);

  bool Matches(const NamePositions& name) const;

private:
  bool PieceAt(qsizetype piece, qsizetype length, const char* name) const;
  // The first start in [from, last] at which the piece stands in the name, or -1.
  qsizetype Find(qsizetype piece, qsizetype length, const NamePositions& name, qsizetype from, qsizetype last) const;

  bool MiddleByLiterals(const NamePositions& name, qsizetype at, qsizetype end) const;

  QVarLengthArray<char, 64> text_;  // folded, each run of stars made one
  // For a text of up to 64 bytes: each middle piece as its length, its number
  // of literal bytes, and each literal byte with its offset in the piece.
  QVarLengthArray<quint8, 128> literals_;
  qint32 head_ = 0;       // bytes before the first star; the whole text without one
  qint32 tail_ = 0;       // bytes after the last star
  qint32 minLength_ = 0;  // bytes other than stars: the shortest name it can match
  quint64 stars_ = 0;     // bit i: a star at i, for texts of up to 64 bytes
  bool star_ = false;
};

}  // namespace keeper
