// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace dravel {

// The lines one bot's input line has sent in this run, walked with Up and Down.
// Walking away from the line being typed keeps it, and walking back past the
// newest line brings it back.
class InputHistory {
public:
  static constexpr qsizetype kMaxLines = 1000;

  // A line was sent: it becomes the newest, and the walk starts over.
  void add(const QString& line);
  // Up: the line before the one shown, or nothing at the oldest.
  std::optional<QString> older(const QString& shown);
  // Down: the line after the one shown, the typed line after the newest, or nothing.
  std::optional<QString> newer();

private:
  QStringList lines_;
  qsizetype position_ = 0;  // lines_.size(): the line being typed
  QString typed_;
};

}  // namespace dravel
