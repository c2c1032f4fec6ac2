// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace keeper {

// Ranks run from 0 to 100. The owner at the keyboard counts as one above the
// highest a user can hold, so every command is open to them.
constexpr int kLowestRank = 0;
constexpr int kHighestRank = 100;
constexpr int kOwnerRank = kHighestRank + 1;

}  // namespace keeper
