// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace dravel {

// Bytes from a server or from a file written elsewhere: UTF-8 when they are valid
// UTF-8, otherwise Windows-1252 (the code page such files were usually written in).
QString decodeText(const QByteArray& bytes);

// The text in Windows-1252, or nothing when a character has no byte there.
std::optional<QByteArray> encodeWindows1252(const QString& text);

}  // namespace dravel
