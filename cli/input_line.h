// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>

class Quorvane;

namespace cli {

// The profile keys that "/profile NAME" asks for.
inline const QByteArrayList kProfileKeys = {"profile\\sex", "profile\\location", "profile\\description"};

// What one line of standard input asks for.
struct InputCommand {
  enum Kind { Nothing, Send, Profile, ProfileUsage, Friends, Clan } kind = Nothing;
  QByteArray text;  // the chat line, or the account whose profile is wanted

  friend bool operator==(const InputCommand&, const InputCommand&) = default;
};

// "/profile NAME", "/friendlist" (the friends list, kept current while the
// program runs) and "/clanlist" (the clan's members and message of the day),
// in any letter case, are the console's own commands; an empty line does
// nothing; every other line goes to the server as it is.
InputCommand parseInputLine(const QByteArray& line);

// Sends the line, or requests the three profile keys. Returns a note for the
// user when the line was not understood ("" otherwise).
QByteArray runInputCommand(Quorvane& component, const InputCommand& command);

}  // namespace cli
