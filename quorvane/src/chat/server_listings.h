#pragma once

#include <QByteArray>

class Quorvane;

namespace quorvane {

// 0x0B: the channel names, a list ended by an empty name.
void handleChannelList(Quorvane& q, const QByteArray& frame);
// 0x15: the ad banner's file name and link.
void handleAdBanner(Quorvane& q, const QByteArray& frame);

}  // namespace quorvane
