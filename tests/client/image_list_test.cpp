// SPDX-License-Identifier: GPL-3.0-or-later
// The user list's drawn images: fifteen of 28 by 14 pixels, all different.

#include "client/image_list.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

using dravel::ImageList;

namespace {

// Each image is loaded from its path and checked against kSize, and its pixels, converted to one
// format, go into a set as raw bytes. Two equal images would collapse into one entry, so the set
// reaching kCount proves all fifteen differ.
TEST(ImageList, HoldsFifteenDistinctImagesOfTwentyEightByFourteen) {
  const ImageList images;
  QSet<QByteArray> seen;
  for (int k = 1; k <= ImageList::kCount; ++k) {
    const QImage image(ImageList::path(k));
    ASSERT_FALSE(image.isNull()) << k;
    EXPECT_EQ(image.size(), ImageList::kSize) << k;
    EXPECT_FALSE(images.icon(k).isNull()) << k;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    seen.insert(QByteArray(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes()));
  }
  EXPECT_EQ(seen.size(), ImageList::kCount);
  // Indices outside the range (0, -1 and 16, just past the fifteen) must give the very icon of
  // kUnknown, compared by cache key.
  for (int outside : {0, -1, 16})
    EXPECT_EQ(images.icon(outside).cacheKey(), images.icon(ImageList::kUnknown).cacheKey()) << outside;
}

}  // namespace
