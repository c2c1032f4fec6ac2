#include "statstring/append_text.h"

namespace quorvane {

void AppendText(QByteArray& output, QByteArrayView text) { output.append(text); }

}  // namespace quorvane
