// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client/channel_user.h"

#include <QString>

class QListWidgetItem;

namespace dravel {

class ImageList;

// One entry of the channel's user list: the name as the server sent it (name
// completion and commands read it), the product's image, and what a screen
// reader says of the user: "Alice, Starcraft Brood War, operator", with the
// ping as its description.
QListWidgetItem* userListEntry(const ImageList& images, const ChannelUser& user);

// The entry's spoken text after the user's flags changed.
void describeListedUser(QListWidgetItem& entry, qint32 flags, const QByteArray& productCode);

// "Alice, Starcraft Brood War, operator": the name as shown, the product
// (code in reading order, "SEXP"), and each flag the user has.
QString spokenUser(const QString& name, qint32 flags, const QByteArray& productCode);

}  // namespace dravel
