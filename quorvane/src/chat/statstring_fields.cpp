// SPDX-License-Identifier: LGPL-3.0-or-later
#include "chat/statstring_fields.h"

#include "statstring/describe_statstring.h"

#include <algorithm>

namespace quorvane {

QByteArray productOfStatstring(const QByteArray& statstring) {
  QByteArray product = statstring.left(4);
  std::reverse(product.begin(), product.end());
  return product;
}

QByteArray describedStatstring(const QByteArray& statstring) {
  QByteArray description;
  description.reserve(128);  // the longest descriptions, without growing
  DescribeStatstring(statstring, description);
  return description;
}

}  // namespace quorvane
