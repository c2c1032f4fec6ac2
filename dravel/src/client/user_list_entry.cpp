// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/user_list_entry.h"

#include "client/image_list.h"
#include "tools/display_text.h"

#include <QListWidgetItem>

#include <utility>

namespace dravel {

namespace {

QString productName(const QByteArray& code) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"STAR", "Starcraft"},
      {"SEXP", "Starcraft Brood War"},
      {"SSHR", "Starcraft Shareware"},
      {"JSTR", "Japanese Starcraft"},
      {"W2BN", "Warcraft II"},
      {"WAR3", "Warcraft III"},
      {"W3XP", "Warcraft III The Frozen Throne"},
      {"D2DV", "Diablo II"},
      {"D2XP", "Diablo II Lord of Destruction"},
      {"DRTL", "Diablo"},
      {"DSHR", "Diablo Shareware"},
      {"CHAT", "a chat program"},
  };
  const QByteArray upper = code.toUpper();
  for (const auto& [known, name] : kNames)
    if (upper == known) return QLatin1String(name);
  return QStringLiteral("an unknown product");
}

}  // namespace

QString spokenUser(const QString& name, qint32 flags, const QByteArray& productCode) {
  static const std::pair<qint32, const char*> kFlags[] = {
      {0x01, "Blizzard representative"}, {0x02, "operator"}, {0x04, "speaker"},
      {0x08, "server administrator"},    {0x10, "no UDP"},   {0x20, "squelched"},
      {0x40, "special guest"},
  };
  QString spoken = shownText(name, TextPlace::OwnLine) + QStringLiteral(", ") + productName(productCode);
  for (const auto& [flag, word] : kFlags)
    if (flags & flag) spoken += QStringLiteral(", ") + QLatin1String(word);
  return spoken;
}

QListWidgetItem* userListEntry(const ImageList& images, const ChannelUser& user) {
  auto* entry = new QListWidgetItem(images.icon(user.icon), user.name);
  describeListedUser(*entry, user.flags, user.productCode);
  if (user.ping != 0) entry->setData(Qt::AccessibleDescriptionRole, QStringLiteral("ping %1 ms").arg(user.ping));
  return entry;
}

void describeListedUser(QListWidgetItem& entry, qint32 flags, const QByteArray& productCode) {
  entry.setData(Qt::AccessibleTextRole, spokenUser(entry.text(), flags, productCode));
}

}  // namespace dravel
