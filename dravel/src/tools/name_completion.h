// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace dravel {

// Tab in the input line: completes the word before the cursor to a user name
// that starts with it (letter case ignored; "utfr" completes "*utfriend1"), or the word after the cursor when
// there is none before it (the cursor at the start of the line); each further
// Tab, with nothing typed in between, puts the next matching name in its place,
// round and round.
class NameCompletion {
public:
  struct Result {
    QString text;
    qsizetype cursor;
  };

  // Nothing when no name matches the word (or there is no word).
  std::optional<Result> complete(const QString& text, qsizetype cursor, const QStringList& names);

private:
  QString prefix_;
  QStringList matches_;
  qsizetype start_ = 0;  // where the word begins
  qsizetype end_ = 0;    // where it ends: the cursor, or the end of a word after it
  qsizetype next_ = 0;   // the match the next Tab puts in
  Result last_{};        // what the last Tab left, to tell a repeated Tab
};

}  // namespace dravel
