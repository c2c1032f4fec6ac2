// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// The slash commands whose last part is a message to be said: whispers
// ("/w", "/whisper", "/m", "/msg" with a name), replies ("/r", "/reply") and
// emotes ("/me", "/emote"). The server matches command words in any case.
struct MessageCommand {
  enum class Kind { None, Whisper, Reply, Emote };
  Kind kind = Kind::None;
  // Bytes before the message: the command word, the name of a whisper and the
  // spaces after each.
  qsizetype prefixLength = 0;
};

// What `line` is; Kind::None for plain text and every other command.
MessageCommand messageCommand(const QByteArray& line);

}  // namespace quorvane
