// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QList>
#include <QSize>

namespace dravel {

// The user list's images: product and status icons numbered from 1.
class ImageList {
public:
  static constexpr int kCount = 15;
  static constexpr int kUnknown = 11;
  static constexpr QSize kSize{28, 14};

  ImageList();
  // Image `index` (1 to kCount); any other number gives the unknown product's image.
  QIcon icon(int index) const;
  // The image's resource path, which tests compare against.
  static QString path(int index);

private:
  QList<QIcon> images;
};

}  // namespace dravel
