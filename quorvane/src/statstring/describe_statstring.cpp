#include "statstring/describe_statstring.h"

namespace quorvane {

void DescribeStatstring(const QByteArray& statstring, QByteArray& output) { Q_UNUSED(statstring); Q_UNUSED(output); }

}  // namespace quorvane
