// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/glob_pattern.h"
#include "keeper/name_positions.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <optional>

namespace keeper {

// One pattern of names (as GlobPattern reads it) made ready to be tried against
// many texts in turn, as `find PATTERN` tries every entry of the list.
//
// A pattern of up to 64 bytes (each run of stars made one) is a machine of one
// 64-bit word: bit i says the text read so far matches the pattern up to byte
// i. Each text byte moves every bit one place on where the pattern's byte takes
// it, keeps the bits of stars, and lets a star follow the byte before it at no
// cost: a few word operations a byte, so a text costs its length, however many
// pieces the pattern has. A longer pattern is tried the GlobPattern way.
class GlobScanner {
public:
  explicit GlobScanner(const QByteArray& pattern);

  bool Matches(const QByteArray& text) const;

private:
  std::array<quint64, 256> takes_{};  // per byte: the pattern bytes (not stars) it may stand for
  quint64 stars_ = 0;
  quint64 start_ = 0;  // the bits set before any byte: a leading star
  quint64 last_ = 0;   // the bit of the pattern's last byte
  qsizetype minLength_ = 0;
  bool empty_ = false;  // the pattern is empty: only an empty text matches
  // For a pattern of more than 64 bytes.
  std::optional<GlobPattern> whole_;
  mutable NamePositions positions_;
};

}  // namespace keeper
