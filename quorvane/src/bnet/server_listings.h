// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

namespace quorvane {

// 0x0B: the channel names, a list ended by an empty name.
QList<QByteArray> readChannelList(const QByteArray& frame);

// 0x15: the ad banner's file name and link.
struct AdBannerInfo {
  QByteArray file;
  QByteArray link;
};
AdBannerInfo readAdBanner(const QByteArray& frame);

}  // namespace quorvane
