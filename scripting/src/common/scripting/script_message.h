// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaType>
#include <QString>

namespace scripting {

// A line a script gave its host: print(...) output, or a problem (a file that did
// not load, an exception, a runaway handler stopped). The text may hold control
// characters that came from the server (a line break in a user's message): a
// host shows it escaped, on one line, as it shows the server's text.
struct ScriptMessage {
  enum class Kind { Print, Problem };
  Kind kind = Kind::Print;
  int bot = -1;    // the host's id of the bot concerned, -1 when none (a load error, top-level print)
  QString script;  // the file's name, as "dice.js"; empty for the scripts as a whole
  QString text;    // for a problem: "dice.js:12: ReferenceError: x is not defined" and the like
};

}  // namespace scripting

Q_DECLARE_METATYPE(scripting::ScriptMessage)
