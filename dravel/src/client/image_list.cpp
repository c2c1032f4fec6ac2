// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/image_list.h"

namespace dravel {

ImageList::ImageList() {
  images.reserve(kCount);
  // Image i sits at list position i-1.
  for (int i = 1; i <= kCount; ++i) images.append(QIcon(path(i)));
}

QIcon ImageList::icon(int index) const {
  // An out-of-range index becomes kUnknown (11), which lies within 1 to kCount, so at() stays in
  // bounds.
  if (index < 1 || index > kCount) index = kUnknown;
  return images.at(index - 1);
}

QString ImageList::path(int index) { return QStringLiteral(":/icons/%1.png").arg(index); }

}  // namespace dravel
