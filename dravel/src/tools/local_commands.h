// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

namespace dravel {

// What the input line's own commands need from the window.
struct LocalCommandContext {
  // Writes one whole blue line for the bot that ran the command.
  std::function<void(const QString& text)> print;
  // Asks the viewed bot for an account's profile and readies a dialog for the answers.
  std::function<void(const QString& account)> requestProfile;
  // Runs `work` away from the window's thread, then `done` back on it, so the
  // window and every bot go on while a look-up or a ping waits. Unset, both run
  // at once, one after the other.
  std::function<void(std::function<void()> work, std::function<void()> done)> inBackground;
};

// Runs `text` (a slash line without its slash) when it is one of the client's
// own commands: "dns", "nslookup", "tracert", "ping" or "profile", the word in
// any case, followed by a blank and the argument. Returns false for everything
// else, which then goes to the server as typed; a lookup whose socket library
// cannot start also returns false. The socket library is started here, on the
// caller's thread (its failure boxes are windows); the look-ups and the echo
// run through context.inBackground and print their line when they end.
bool RunLocalCommand(const QString& text, const LocalCommandContext& context);

}  // namespace dravel
