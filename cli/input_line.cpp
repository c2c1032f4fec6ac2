// SPDX-License-Identifier: GPL-3.0-or-later
#include "input_line.h"

#include <quorvane/quorvane.h>

namespace cli {

InputCommand parseInputLine(const QByteArray& line) {
  if (line.isEmpty()) return {};
  if (line.toLower() == "/friendlist") return {InputCommand::Friends, {}};
  if (line.toLower() == "/clanlist") return {InputCommand::Clan, {}};
  static const QByteArray command = "/profile";
  const bool isProfile = line.size() >= command.size() && line.left(command.size()).toLower() == command &&
                         (line.size() == command.size() || line[command.size()] == ' ');
  if (!isProfile) return {InputCommand::Send, line};
  const QByteArray name = line.mid(command.size()).trimmed();
  if (name.isEmpty() || name.contains(' ')) return {InputCommand::ProfileUsage, {}};
  return {InputCommand::Profile, name};
}

QByteArray runInputCommand(Quorvane& component, const InputCommand& command) {
  switch (command.kind) {
    case InputCommand::Nothing: break;
    case InputCommand::Send: component.Send(command.text); break;
    case InputCommand::Profile: component.RequestKey(command.text, kProfileKeys); break;
    case InputCommand::ProfileUsage: return "usage: /profile NAME";
    case InputCommand::Friends: component.RequestFriendsList(); break;
    case InputCommand::Clan:
      component.RequestClanMembers();
      component.RequestClanMOTD();
      break;
  }
  return {};
}

}  // namespace cli
