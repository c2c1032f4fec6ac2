// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/input_history.h"

namespace dravel {

void InputHistory::add(const QString& line) {
  if (!line.isEmpty() && (lines_.isEmpty() || lines_.constLast() != line)) {
    lines_.append(line);
    if (lines_.size() > kMaxLines) {
      lines_.removeFirst();
    }
  }
  position_ = lines_.size();
  typed_.clear();
}

std::optional<QString> InputHistory::older(const QString& shown) {
  if (position_ == 0) {
    return std::nullopt;
  }
  if (position_ == lines_.size()) {
    typed_ = shown;
  }
  return lines_.at(--position_);
}

std::optional<QString> InputHistory::newer() {
  if (position_ >= lines_.size()) {
    return std::nullopt;
  }
  ++position_;
  return position_ == lines_.size() ? typed_ : lines_.at(position_);
}

}  // namespace dravel
