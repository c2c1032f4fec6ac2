// SPDX-License-Identifier: LGPL-3.0-or-later
#include "statstring/append_text.h"

namespace quorvane {

void AppendText(QByteArray& output, QByteArrayView text) { output.append(text); }

}  // namespace quorvane
