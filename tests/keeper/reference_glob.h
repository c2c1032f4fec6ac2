#pragma once

// Name patterns as the textbook defines them, for tests to compare the keeper's
// matcher with: pattern[0, i) matches name[0, j), for every i and j.

#include <QByteArray>

#include <vector>

inline bool ReferenceGlobMatch(const QByteArray& pattern, const QByteArray& name) {
  const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  const qsizetype m = pattern.size();
  const qsizetype n = name.size();
  std::vector<std::vector<bool>> match(std::size_t(m + 1), std::vector<bool>(std::size_t(n + 1), false));
  match[0][0] = true;
  for (qsizetype i = 1; i <= m; ++i) {
    const char p = pattern[i - 1];
    for (qsizetype j = 0; j <= n; ++j) {
      if (p == '*') {
        match[i][j] = match[i - 1][j] || (j > 0 && match[i][j - 1]);
      } else {
        match[i][j] = j > 0 && match[i - 1][j - 1] && (p == '?' || fold(p) == fold(name[j - 1]));
      }
    }
  }
  return match[m][n];
}
