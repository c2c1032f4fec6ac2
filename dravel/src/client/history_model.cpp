// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/history_model.h"

#include "client/users_model.h"
#include "settings/text_decoding.h"
#include "tools/display_text.h"

#include <algorithm>

namespace dravel {

// Sorts newest first by Id before comparing, so the same rows read in another order count as
// unchanged and cause no reset.
void HistoryModel::setRows(std::vector<keeper::HistoryRow> rows) {
  std::sort(rows.begin(), rows.end(),
            [](const keeper::HistoryRow& a, const keeper::HistoryRow& b) { return a.Id > b.Id; });
  // An unchanged read leaves the model alone, so a periodic reload does not reset the views and
  // lose their selection and scroll position.
  if (rows == rows_) return;
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int HistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int HistoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  // Rejects rows past the end as well as invalid indexes, so rows_ is never read out of range.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const keeper::HistoryRow& h = rows_[size_t(index.row())];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case When: return UsersModel::timeText(h.At);
      case Action: return shownText(decodeText(h.Action), TextPlace::OwnLine);
      case Actor: return UsersModel::authorText(h.Actor);
      case Target: return shownText(decodeText(h.Target), TextPlace::OwnLine);
      case Channel: return shownText(decodeText(h.Channel), TextPlace::OwnLine);
      case Reason: return shownText(decodeText(h.Reason), TextPlace::OwnLine);
      case Bot: return shownText(decodeText(h.Bot), TextPlace::OwnLine);
      default: return {};
    }
  }
  if (role == SortRole) {
    // Rows of one millisecond keep the order they were written in.
    if (index.column() == When) {
      // Both numbers are zero-padded to 20 digits, so comparing the strings orders them as
      // numbers: At=5, Id=12 gives "000…05.000…12", which sorts before At=10. Negatives are
      // clamped to 0 because a minus sign would break that order.
      return QStringLiteral("%1.%2")
          .arg(std::max<qint64>(h.At, 0), 20, 10, QLatin1Char('0'))
          .arg(std::max<qint64>(h.Id, 0), 20, 10, QLatin1Char('0'));
    }
    // Every other column sorts on its shown text in lower case, so "Ban" and "ban" sort together.
    return data(index, Qt::DisplayRole).toString().toLower();
  }
  return {};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal display headers have text; row headers and other roles get an empty QVariant.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case When: return tr("When");
    case Action: return tr("Action");
    case Actor: return tr("By");
    case Target: return tr("Whom");
    case Channel: return tr("Channel");
    case Reason: return tr("Reason");
    case Bot: return tr("Bot");
    default: return {};
  }
}

}  // namespace dravel
