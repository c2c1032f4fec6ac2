#pragma once

#include "connection_settings.h"

#include <QByteArray>
#include <QString>

namespace cli {

struct BotConfig {
  ConnectionSettings settings;
  QByteArray error;  // empty when the file could be read
};

// One bot's section ("1", "2", ...) of a chat client settings file, as the
// connection settings the console host copies into the component. Texts are
// passed on as UTF-8 bytes. A file that cannot be read is an error; a missing
// section or key reads as empty.
BotConfig readBotConfig(const QString& fileName, int bot);

}  // namespace cli
