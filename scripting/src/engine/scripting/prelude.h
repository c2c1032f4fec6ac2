// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace scripting {

// The JavaScript that builds a script's API (prelude.js): a function of the
// host's natives object that defines the globals and returns what the host calls.
QString prelude();

}  // namespace scripting
