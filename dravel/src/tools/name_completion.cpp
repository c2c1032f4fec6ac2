#include "tools/name_completion.h"

#include <algorithm>

namespace dravel {

std::optional<NameCompletion::Result> NameCompletion::complete(const QString& text, qsizetype cursor,
                                                               const QStringList& names) {
  cursor = std::clamp<qsizetype>(cursor, 0, text.size());
  const bool repeated = !matches_.isEmpty() && text == last_.text && cursor == last_.cursor;
  if (!repeated) {
    start_ = text.lastIndexOf(QLatin1Char(' '), cursor - 1) + 1;
    prefix_ = text.mid(start_, cursor - start_);
    matches_.clear();
    next_ = 0;
    if (prefix_.isEmpty()) {
      return std::nullopt;
    }
    for (const QString& name : names) {
      if (name.startsWith(prefix_, Qt::CaseInsensitive)) {
        matches_.append(name);
      }
    }
    if (matches_.isEmpty()) {
      return std::nullopt;
    }
  }
  const QString name = matches_.at(next_);
  next_ = (next_ + 1) % matches_.size();
  last_.text = text.left(start_) + name + text.mid(cursor);
  last_.cursor = start_ + name.size();
  return last_;
}

}  // namespace dravel
