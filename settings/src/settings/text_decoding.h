#pragma once

#include <QByteArray>
#include <QString>

namespace dravel {

// Bytes from a server or from a file written elsewhere: UTF-8 when they are valid
// UTF-8, otherwise Windows-1252 (the code page such files were usually written in).
QString decodeText(const QByteArray& bytes);

}  // namespace dravel
