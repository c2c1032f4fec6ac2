// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

namespace keeper {

// A command the keeper does not know itself, offered by someone else (a user
// script). The keeper applies its own rank rules to it and lists it in help.
struct ExtraCommand {
  QByteArray Name;  // lower case
  int Rank = 0;     // the least rank that may use it; 0: anyone, strangers too
  QByteArray Help;  // one line for "help NAME"; may be empty
};

// Where the keeper asks for commands it does not know. Names never shadow the
// keeper's own commands: those are looked up first.
class ExtraCommands {
public:
  virtual ~ExtraCommands() = default;

  virtual std::optional<ExtraCommand> FindCommand(const QByteArray& name) const = 0;
  virtual std::vector<ExtraCommand> Commands() const = 0;
  // Takes the answer to a command, once, now or later, on the keeper's thread.
  // It may hold several lines (the first ten are answered); empty: nothing to
  // answer. Safe to call after the keeper is gone: then it does nothing.
  using Answer = std::function<void(const QByteArray& answer)>;

  // Runs the command for the asker (an empty name and owner true for the
  // owner at the host's input) and hands its answer to `answer`.
  virtual void RunCommand(const QByteArray& name, const QByteArray& asker, int rank, bool owner, const QByteArray& args,
                          Answer answer) = 0;
};

}  // namespace keeper
