#pragma once

#include <QByteArray>

namespace cli {

// The text --help prints.
QByteArray usageText();

}  // namespace cli
