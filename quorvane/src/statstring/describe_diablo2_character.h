// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// The sentence for a Diablo II statstring ("VD2D" or "PX2D"): an open character
// when it is the product code alone, otherwise the realm character's title,
// name, level, hardcore state, class and realm. Missing commas or character
// data read as empty texts and zero bytes.
QByteArray DescribeDiablo2Character(const QByteArray& statstring);

}  // namespace quorvane
