// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace quorvane {

// Appends `text` to `output` as it is.
void AppendText(QByteArray& output, QByteArrayView text);

}  // namespace quorvane
