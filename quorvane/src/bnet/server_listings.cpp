// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/server_listings.h"

#include "wire/byte_functions.h"

namespace quorvane {

// Every piece between zero bytes but the last two: the empty name that ends
// the list and the empty rest after the final zero.
QList<QByteArray> readChannelList(const QByteArray& frame) {
  QList<QByteArray> pieces = frame.mid(4).split('\0');
  pieces.resize(qMax<qsizetype>(0, pieces.size() - 2));
  return pieces;
}

AdBannerInfo readAdBanner(const QByteArray& frame) {
  AdBannerInfo a;
  a.file = stringAt(frame, 20);
  a.link = stringAt(frame, 20 + a.file.size() + 1);
  return a;
}

}  // namespace quorvane
