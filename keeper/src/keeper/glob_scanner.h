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
// Each piece between two stars gets a table of 256 masks: for a byte, the
// offsets in the piece where it may stand (its own letter in either case, or
// `?`). The text is then read once, left to right, one shift, OR and AND a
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
    std::array<quint64, 256> masks{};
  };

  bool PieceAt(qsizetype piece, qsizetype length, const char* text) const;

  QByteArray text_;  // folded, each run of stars made one
  qsizetype head_ = 0;
  qsizetype tail_ = 0;
  qsizetype minLength_ = 0;
  bool star_ = false;
  std::vector<Piece> pieces_;
  // For a pattern with a piece too long for a word.
  std::optional<GlobPattern> whole_;
  mutable NamePositions positions_;
};

}  // namespace keeper
