// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace dravel {

// Whether `text` says `name` as a word of its own, in any case: not inside a
// longer word ("lumen" does not say "me"), and not right after '*' (the mark
// before an account name in a Diablo II character's name). Letters, digits
// and '_' make words. Every line of a busy channel is asked about every bot
// not shown, so this is a plain search rather than a pattern per bot.
bool mentionsName(const QString& text, const QString& name);

}  // namespace dravel
