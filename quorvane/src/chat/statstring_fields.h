// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// The product of a statstring in reading order: its first four bytes reversed.
QByteArray productOfStatstring(const QByteArray& statstring);
// The readable description of a statstring (empty for an unknown product).
QByteArray describedStatstring(const QByteArray& statstring);

}  // namespace quorvane
