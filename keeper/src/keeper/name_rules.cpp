// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/name_rules.h"

#include "keeper/glob_pattern.h"

namespace keeper {

namespace {

// Only ASCII A-Z fold; bytes from 0x80 up stay as they are, so non-ASCII letters in different case
// stay different.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

QByteArray FoldName(const QByteArray& name) {
  QByteArray folded = name;
  for (char& c : folded) c = Fold(c);
  return folded;
}

// Compares folded bytes in place without building folded copies; a difference in length settles it
// at once.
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
    // The cast to quint8 lets bytes from 0x80 up pass, since as a signed char they would fall
    // below 0x20.
    if (quint8(c) <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool IsPattern(const QByteArray& text) { return text.contains('*') || text.contains('?'); }

bool MatchesPattern(const QByteArray& pattern, const QByteArray& name) {
  return GlobPattern(pattern).Matches(NamePositions(name));
}

// Only the first star counts: "a*b*c" gives "b*c", and a name without a star is its own account.
QByteArray AccountOf(const QByteArray& username) {
  const qsizetype star = username.indexOf('*');
  return star < 0 ? username : username.mid(star + 1);
}

// "char*acct" gives "*acct"; a bare "acct" gives "*acct" only when onDiablo; an empty name stays
// empty.
QByteArray ShownName(const QByteArray& username, bool onDiablo) {
  const qsizetype star = username.indexOf('*');
  if (star >= 0) return username.mid(star);
  return onDiablo && !username.isEmpty() ? '*' + username : username;
}

// Passes onDiablo as false, so a name without a star goes into the command unchanged.
QByteArray CommandTarget(const QByteArray& username) { return ShownName(username); }

}  // namespace keeper
