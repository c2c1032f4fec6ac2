#pragma once

#include <QString>

#include <functional>

namespace dravel {

// What the input line's own commands need from the window.
struct LocalCommandContext {
  // Writes one blue run to the chat view: no time, no history, no line break.
  std::function<void(const QString& text)> print;
  // Asks the viewed bot for an account's profile and readies a dialog for the answers.
  std::function<void(const QString& account)> requestProfile;
};

// Runs `text` (a slash line without its slash) when it is one of the client's
// own commands: "dns", "nslookup", "tracert", "ping" or "profile", the word in
// any case, followed by a blank and the argument. Returns false for everything
// else, which then goes to the server as typed; a lookup whose socket library
// cannot start also returns false.
bool RunLocalCommand(const QString& text, const LocalCommandContext& context);

}  // namespace dravel
