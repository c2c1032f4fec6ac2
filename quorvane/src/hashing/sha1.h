// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// Standard SHA-1 (OpenSSL's), 20 bytes.
QByteArray sha1(const QByteArray& data);

}  // namespace quorvane
