#pragma once

#include <QByteArray>

namespace quorvane {

// Appends `text` to `output` as it is.
void AppendText(QByteArray& output, const QByteArray& text);

}  // namespace quorvane
