#include "chat/server_listings.h"

#include <quorvane/quorvane.h>

#include "wire/byte_functions.h"

namespace quorvane {

// Every piece between zero bytes but the last two: the empty name that ends
// the list and the empty rest after the final zero.
void handleChannelList(Quorvane& q, const QByteArray& frame) {
  const QList<QByteArray> pieces = frame.mid(4).split('\0');
  for (qsizetype i = 0; i + 2 < pieces.size(); ++i) emit q.ChannelList(pieces[i]);
}

void handleAdBanner(Quorvane& q, const QByteArray& frame) {
  const QByteArray file = stringAt(frame, 20);
  const QByteArray link = stringAt(frame, 20 + file.size() + 1);
  emit q.AdBanner(file, link);
}

}  // namespace quorvane
