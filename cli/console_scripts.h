// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <memory>

class Quorvane;

namespace keeper {
class Keeper;
}  // namespace keeper

namespace scripting {
class ScriptHost;
struct ScriptMessage;
}  // namespace scripting

namespace cli {

// The console's user scripts (--script FILE, repeatable) for its one bot. Each
// line a script prints, and each problem (a file that did not load, an
// exception, a runaway handler stopped), is one line on standard error,
// escaped as event text is:
//   dice.js: TEXT                      print(...)
//   quorvane-cli: dice.js:12: PROBLEM
// Storage goes to the keeper's database when there is one (the script runner
// opens it itself); without one, in memory for the run, and standard error says so once.
class ConsoleScripts {
public:
  ConsoleScripts(Quorvane& component, const QStringList& files, const QString& database, keeper::Keeper* keeper);
  ~ConsoleScripts();

private:
  void print(const scripting::ScriptMessage& message);

  std::unique_ptr<scripting::ScriptHost> m_host;
};

}  // namespace cli
