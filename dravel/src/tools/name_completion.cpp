// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/name_completion.h"

#include <algorithm>

namespace dravel {

std::optional<NameCompletion::Result> NameCompletion::complete(const QString& text, qsizetype cursor,
                                                               const QStringList& names) {
  cursor = std::clamp<qsizetype>(cursor, 0, text.size());
  const bool repeated = !matches_.isEmpty() && text == last_.text && cursor == last_.cursor;
  if (!repeated) {
    // The word before the cursor; with none (the cursor at the start of the line
    // or after a blank), the word that begins at the cursor.
    start_ = cursor > 0 ? text.lastIndexOf(QLatin1Char(' '), cursor - 1) + 1 : 0;
    end_ = cursor;
    if (start_ == cursor) {
      end_ = text.indexOf(QLatin1Char(' '), cursor);
      if (end_ < 0) end_ = text.size();
    }
    prefix_ = text.mid(start_, end_ - start_);
    matches_.clear();
    next_ = 0;
    if (prefix_.isEmpty()) {
      return std::nullopt;
    }
    for (const QString& name : names) {
      // A Diablo II user (*account) is found by the account too.
      const bool diablo = name.startsWith(QLatin1Char('*')) && !prefix_.startsWith(QLatin1Char('*'));
      if (QStringView(name).mid(diablo ? 1 : 0).startsWith(prefix_, Qt::CaseInsensitive)) {
        matches_.append(name);
      }
    }
    if (matches_.isEmpty()) {
      return std::nullopt;
    }
  }
  const QString name = matches_.at(next_);
  next_ = (next_ + 1) % matches_.size();
  last_.text = text.left(start_) + name + text.mid(repeated ? cursor : end_);
  last_.cursor = start_ + name.size();
  return last_;
}

}  // namespace dravel
