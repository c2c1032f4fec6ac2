// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/glob_scanner.h"

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <array>
#include <deque>
#include <vector>

namespace keeper {

// Many phrases (`*` and `?`, any letter case) tried against each line said in
// the channel. A phrase matches anywhere in a line: "free gold" is found in
// "get free gold here", as if written "*free gold*".
//
// Each phrase is filed under one run of up to three literal bytes it holds
// (of its candidates, the one filed under least), which any line it matches
// must hold too. A line looks up each of its own runs of one to three bytes
// (a bit filter first, so most positions cost a few word operations), and
// only the phrases filed under a run it holds are tried, each once, with
// GlobScanner. A phrase with no literal byte at all is tried on every line.
//
// Not safe for use from two threads at once: a lookup marks the phrases it
// tried in the set.
class PhraseSet {
public:
  PhraseSet() = default;
  explicit PhraseSet(const std::vector<QByteArray>& phrases);
  PhraseSet(const PhraseSet&) = delete;
  PhraseSet& operator=(const PhraseSet&) = delete;

  // The lowest index of a phrase found in the line, or -1.
  qsizetype Find(const QByteArray& line) const;
  qsizetype Size() const { return qsizetype(scanners_.size()); }

private:
  void Consider(quint32 key, qsizetype& best, const QByteArray& line) const;

  std::deque<GlobScanner> scanners_;           // phrase i at i; a scanner does not move
  QHash<quint32, std::vector<qint32>> byRun_;  // Key(run) -> items
  std::vector<qint32> everywhere_;
  std::array<quint64, 1024> filter_{};  // 65,536 bits: a key filed here may be in byRun_
  std::array<bool, 4> lengths_{};       // runs of this length are filed
  mutable std::vector<quint32> triedAt_;
  mutable quint32 lookup_ = 0;
};

}  // namespace keeper
