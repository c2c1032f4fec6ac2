// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

class QuorvanePrivate;

namespace quorvane {

// The chat server's answers that become events of their own. Each returns
// whether the component still exists.

// 0x26, a profile key request's answer: one KeyReturn per name of the request
// waiting under the answer's ID that has a value, in the order asked.
bool handleProfileReply(QuorvanePrivate& d, const QByteArray& frame);
// 0x0B: one ChannelList per channel name.
bool handleChannelList(QuorvanePrivate& d, const QByteArray& frame);
// 0x15: the ad banner's file name and link.
bool handleAdBanner(QuorvanePrivate& d, const QByteArray& frame);

}  // namespace quorvane
