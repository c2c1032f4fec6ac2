#include "keeper/name_rules.h"

namespace keeper {

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

QByteArray FoldName(const QByteArray& name) {
  QByteArray folded = name;
  for (char& c : folded) c = Fold(c);
  return folded;
}

bool SameName(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

bool ValidName(const QByteArray& name) {
  constexpr qsizetype kMaxName = 64;
  if (name.isEmpty() || name.size() > kMaxName) return false;
  for (char c : name) {
    if (quint8(c) <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool IsPattern(const QByteArray& text) { return text.contains('*') || text.contains('?'); }

// Greedy matching with one saved star: on a mismatch the last star takes one
// more byte and matching resumes after it. Each star only moves forward, so the
// work is bounded by the product of the lengths in the worst case and linear in
// practice; there is no recursion.
bool MatchesPattern(const QByteArray& pattern, const QByteArray& name) {
  const qsizetype plen = pattern.size();
  const qsizetype nlen = name.size();
  qsizetype p = 0;
  qsizetype n = 0;
  qsizetype star = -1;
  qsizetype resume = 0;
  while (n < nlen) {
    if (p < plen && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < plen && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (star >= 0) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < plen && pattern[p] == '*') ++p;
  return p == plen;
}

QByteArray AccountOf(const QByteArray& username) {
  const qsizetype star = username.indexOf('*');
  return star < 0 ? username : username.mid(star + 1);
}

QByteArray CommandTarget(const QByteArray& username) {
  const qsizetype star = username.indexOf('*');
  return star < 0 ? username : username.mid(star);
}

}  // namespace keeper
