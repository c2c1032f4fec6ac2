// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "connection_settings.h"

#include <QByteArray>
#include <QString>

namespace cli {

struct BotConfig {
  ConnectionSettings settings;
  QByteArray error;                // empty when the file could be read
  bool passwordInKeyring = false;  // the password is the desktop keyring's entry for this file and bot
};

// One bot's section ("1", "2", ...) of a chat client settings file, as the
// connection settings the console host copies into the component. Texts are
// passed on as UTF-8 bytes. A file that cannot be read is an error; a missing
// section or key reads as empty.
BotConfig readBotConfig(const QString& fileName, int bot);

// The password of a bot whose section keeps it in the desktop keyring, read
// from there (waiting for the keyring's answer); an error names the bot and
// the keyring's reason.
BotConfig withKeyringPassword(BotConfig config, const QString& fileName, int bot);

}  // namespace cli
