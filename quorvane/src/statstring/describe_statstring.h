// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// A user's product statstring as an English sentence, appended to `output`;
// nothing is appended when the statstring's product code is not one it knows.
void DescribeStatstring(const QByteArray& statstring, QByteArray& output);

}  // namespace quorvane
