// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/user_list_entry.h"

#include "client/image_list.h"
#include "tools/display_text.h"

#include <QCoreApplication>
#include <QListWidgetItem>

#include <utility>

namespace dravel {

namespace {

QString productName(const QByteArray& code) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"STAR", QT_TRANSLATE_NOOP("UserListEntry", "Starcraft")},
      {"SEXP", QT_TRANSLATE_NOOP("UserListEntry", "Starcraft Brood War")},
      {"SSHR", QT_TRANSLATE_NOOP("UserListEntry", "Starcraft Shareware")},
      {"JSTR", QT_TRANSLATE_NOOP("UserListEntry", "Japanese Starcraft")},
      {"W2BN", QT_TRANSLATE_NOOP("UserListEntry", "Warcraft II")},
      {"WAR3", QT_TRANSLATE_NOOP("UserListEntry", "Warcraft III")},
      {"W3XP", QT_TRANSLATE_NOOP("UserListEntry", "Warcraft III The Frozen Throne")},
      {"D2DV", QT_TRANSLATE_NOOP("UserListEntry", "Diablo II")},
      {"D2XP", QT_TRANSLATE_NOOP("UserListEntry", "Diablo II Lord of Destruction")},
      {"DRTL", QT_TRANSLATE_NOOP("UserListEntry", "Diablo")},
      {"DSHR", QT_TRANSLATE_NOOP("UserListEntry", "Diablo Shareware")},
      {"CHAT", QT_TRANSLATE_NOOP("UserListEntry", "a chat program")},
  };
  const QByteArray upper = code.toUpper();
  for (const auto& [known, name] : kNames)
    if (upper == known) return QCoreApplication::translate("UserListEntry", name);
  return QCoreApplication::translate("UserListEntry", "an unknown product");
}

}  // namespace

QString spokenUser(const QString& name, qint32 flags, const QByteArray& productCode) {
  static const std::pair<qint32, const char*> kFlags[] = {
      {0x01, QT_TRANSLATE_NOOP("UserListEntry", "Blizzard representative")},
      {0x02, QT_TRANSLATE_NOOP("UserListEntry", "operator")},
      {0x04, QT_TRANSLATE_NOOP("UserListEntry", "speaker")},
      {0x08, QT_TRANSLATE_NOOP("UserListEntry", "server administrator")},
      {0x10, QT_TRANSLATE_NOOP("UserListEntry", "no UDP")},
      {0x20, QT_TRANSLATE_NOOP("UserListEntry", "squelched")},
      {0x40, QT_TRANSLATE_NOOP("UserListEntry", "special guest")},
  };
  QString spoken = shownText(name, TextPlace::OwnLine) + QStringLiteral(", ") + productName(productCode);
  for (const auto& [flag, word] : kFlags)
    if (flags & flag) spoken += QStringLiteral(", ") + QCoreApplication::translate("UserListEntry", word);
  return spoken;
}

QListWidgetItem* userListEntry(const ImageList& images, const ChannelUser& user) {
  auto* entry = new QListWidgetItem(images.icon(user.icon), user.name);
  describeListedUser(*entry, user.flags, user.productCode);
  if (user.ping != 0)
    entry->setData(Qt::AccessibleDescriptionRole,
                   QCoreApplication::translate("UserListEntry", "ping %1 ms").arg(user.ping));
  return entry;
}

void describeListedUser(QListWidgetItem& entry, qint32 flags, const QByteArray& productCode) {
  entry.setData(Qt::AccessibleTextRole, spokenUser(entry.text(), flags, productCode));
}

}  // namespace dravel
