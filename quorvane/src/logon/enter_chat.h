// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

struct Session;

// Enters chat as the account: 0x0A, 0x0B, 0x0C.
void enterChat(Session& s);
// Enters chat as the realm character, with the statstring "realm,character".
void enterChatAsCharacter(Session& s);
// The server's 0x0A: logged on under a unique name; join the home channel.
// Returns whether the component still exists.
bool handleEnterChat(Session& s, const QByteArray& frame);

}  // namespace quorvane
