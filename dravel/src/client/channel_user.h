// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace dravel {

// One user of a bot's channel, as the user list shows it.
struct ChannelUser {
  QString name;            // as listed (Diablo II bots may have shortened it)
  qint16 icon = 0;         // image number in the icon list, 1 to 15
  qint32 flags = 0;        // Battle.net flags as last reported
  qint32 ping = 0;         // in milliseconds, as reported when listed
  QString product;         // readable description of the user's product; empty for joins
  QByteArray productCode;  // in reading order, "SEXP"
  bool operator==(const ChannelUser&) const = default;
};

}  // namespace dravel
