// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Name patterns as the textbook defines them, for tests to compare the keeper's
// matchers with: after row i, matched[j] says whether pattern[0, i) matches
// name[0, j).

#include <QByteArray>

#include <vector>

inline bool ReferenceGlobMatch(const QByteArray& pattern, const QByteArray& name) {
  const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  const qsizetype n = name.size();
  std::vector<char> matched(std::size_t(n + 1), 0);
  matched[0] = 1;
  for (const char p : pattern) {
    if (p == '*') {
      for (qsizetype j = 1; j <= n; ++j) matched[j] = matched[j] || matched[j - 1];
    } else {
      for (qsizetype j = n; j >= 1; --j) matched[j] = matched[j - 1] && (p == '?' || fold(p) == fold(name[j - 1]));
      matched[0] = 0;
    }
  }
  return matched[std::size_t(n)];
}
