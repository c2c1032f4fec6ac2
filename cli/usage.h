// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace cli {

// The text --help prints.
QByteArray usageText();

}  // namespace cli
