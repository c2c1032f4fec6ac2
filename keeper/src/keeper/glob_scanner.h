#pragma once

#include "keeper/glob_pattern.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace keeper {

// One pattern of names (as GlobPattern reads it) made ready to be tried against
// many texts in turn, as `find PATTERN` tries every entry of the list.
//
// Each piece between two stars gets a table of masks: for a byte, the offsets
// in the piece where it may stand (its own letter in either case, or `?`). The
// bytes the pattern names share one numbering, so a piece's table holds a mask
// for each of them and one for every other byte: small enough to stay in cache
// for a pattern of 32 pieces. The text is then read once, left to right, one shift, OR and AND a
// byte: each piece is looked for from where the one before it ended, and the
// first place it ends is taken, as in GlobPattern. A text costs its length in
// such steps, whatever the pattern holds. A piece of more than 64 bytes does
// not fit a word; such a pattern is tried the GlobPattern way.
class GlobScanner {
public:
  explicit GlobScanner(const QByteArray& pattern);

  bool Matches(const QByteArray& text) const;

private:
  struct Piece {
    qsizetype length = 0;
    qsizetype masks = 0;  // where its masks start in masks_, one per class
  };

  bool PieceAt(qsizetype piece, qsizetype length, const char* text) const;

  QByteArray text_;  // folded, each run of stars made one
  qsizetype head_ = 0;
  qsizetype tail_ = 0;
  qsizetype minLength_ = 0;
  bool star_ = false;
  std::vector<Piece> pieces_;
  std::array<quint8, 256> classOf_{};  // 0: a byte the pattern does not name
  qsizetype classes_ = 1;
  std::vector<quint64> masks_;
  // For a pattern with a piece too long for a word.
  std::optional<GlobPattern> whole_;
  mutable NamePositions positions_;
};

}  // namespace keeper
