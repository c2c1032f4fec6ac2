// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/bans_model.h"

#include "client/users_model.h"
#include "settings/text_decoding.h"
#include "tools/display_text.h"

#include <algorithm>
#include <utility>

namespace dravel {

void BansModel::setBans(std::vector<keeper::Ban> bans) {
  const auto key = [](const keeper::Ban& b) { return std::pair(b.Channel.toLower(), b.Name.toLower()); };
  std::sort(bans.begin(), bans.end(), [&](const keeper::Ban& a, const keeper::Ban& b) { return key(a) < key(b); });
  if (bans == bans_) return;
  beginResetModel();
  bans_ = std::move(bans);
  endResetModel();
}

int BansModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(bans_.size()); }

int BansModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant BansModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const keeper::Ban& b = bans_[size_t(index.row())];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case Channel: return shownText(decodeText(b.Channel), TextPlace::OwnLine);
      case Name: return shownText(decodeText(b.Name), TextPlace::OwnLine);
      case BannedBy: return UsersModel::authorText(b.BannedBy);
      case BannedAt: return UsersModel::timeText(b.BannedAt);
      case Reason: return shownText(decodeText(b.Reason), TextPlace::OwnLine);
      default: return {};
    }
  }
  if (role == SortRole) {
    if (index.column() == BannedAt) return b.BannedAt;
    return data(index, Qt::DisplayRole).toString().toLower();
  }
  return {};
}

QVariant BansModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kTitles[] = {QT_TR_NOOP("Channel"), QT_TR_NOOP("Name"), QT_TR_NOOP("Banned by"),
                                        QT_TR_NOOP("Banned at"), QT_TR_NOOP("Reason")};
  return section >= 0 && section < ColumnCount ? tr(kTitles[section]) : QVariant();
}

}  // namespace dravel
