#include "statstring/append_text.h"

namespace quorvane {

void AppendText(QByteArray& output, const QByteArray& text) { output.append(text); }

}  // namespace quorvane
