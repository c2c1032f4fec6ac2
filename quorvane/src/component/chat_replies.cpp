// SPDX-License-Identifier: LGPL-3.0-or-later
#include "component/chat_replies.h"

#include "bnet/server_listings.h"
#include "chat/profile_keys.h"
#include "component/quorvane_private.h"

namespace quorvane {

bool handleProfileReply(QuorvanePrivate& d, const QByteArray& frame) {
  const std::optional<quint32> id = readProfileRequestId(frame);
  if (!id) return true;
  // Taken before raising anything, so a host that asks again from a KeyReturn
  // handler keeps its new request waiting.
  const std::optional<QList<QByteArray>> names = d.session.profileRequests.take(*id);
  if (!names) return true;  // no request of ours waits under that ID
  const QList<QByteArray> values = readProfileValues(frame);
  for (qsizetype i = 0; i < names->size() && i < values.size(); ++i)
    if (!d.relay.raise(&Quorvane::KeyReturn, (*names)[i], values[i])) return false;
  return true;
}

bool handleChannelList(QuorvanePrivate& d, const QByteArray& frame) {
  for (const QByteArray& name : readChannelList(frame))
    if (!d.relay.raise(&Quorvane::ChannelList, name)) return false;
  return true;
}

bool handleAdBanner(QuorvanePrivate& d, const QByteArray& frame) {
  const AdBannerInfo banner = readAdBanner(frame);
  return d.relay.raise(&Quorvane::AdBanner, banner.file, banner.link);
}

}  // namespace quorvane
