// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/rules_model.h"

#include "client/users_model.h"
#include "settings/text_decoding.h"
#include "tools/display_text.h"

#include <algorithm>

namespace dravel {

using RuleKind = keeper::Rule::Kind;

// Sorts by Id before comparing, so a set that differs only in order counts as unchanged. In that
// case the model is not reset, and the views keep their selection and scroll position.
void RulesModel::setRules(std::vector<keeper::Rule> rules) {
  std::sort(rules.begin(), rules.end(), [](const keeper::Rule& a, const keeper::Rule& b) { return a.Id < b.Id; });
  if (rules == rules_) return;
  beginResetModel();
  rules_ = std::move(rules);
  endResetModel();
}

QString RulesModel::kindText(RuleKind kind) {
  switch (kind) {
    case RuleKind::Phrase: return tr("Phrase");
    case RuleKind::Product: return tr("Product");
    case RuleKind::Level: return tr("Level");
    case RuleKind::Ping: return tr("Ping");
    case RuleKind::Idle: return tr("Idle");
    case RuleKind::Flood: return tr("Flood");
    case RuleKind::Protection: return tr("Protection");
  }
  // Reached only for a value outside the enum's named kinds.
  return {};
}

// Uses the singular for exactly 1, e.g. Idle with Limit 1 gives "1 minute" and with 5 gives "5
// minutes". Flood counts joins only when Text is "join"; any other Text counts lines.
QString RulesModel::limitText(const keeper::Rule& rule) {
  switch (rule.What) {
    case RuleKind::Level: return tr("below level %1").arg(rule.Limit);
    case RuleKind::Ping: return tr("over %1 ms").arg(rule.Limit);
    case RuleKind::Idle: return rule.Limit == 1 ? tr("1 minute") : tr("%1 minutes").arg(rule.Limit);
    case RuleKind::Flood:
      if (rule.Text == "join") return rule.Limit == 1 ? tr("1 join") : tr("%1 joins").arg(rule.Limit);
      return rule.Limit == 1 ? tr("1 line") : tr("%1 lines").arg(rule.Limit);
    case RuleKind::Phrase:
    case RuleKind::Product:
    case RuleKind::Protection: return {};
  }
  return {};
}

// Only Flood has a window, e.g. Window 10 gives "in 10 seconds".
QString RulesModel::windowText(const keeper::Rule& rule) {
  if (rule.What != RuleKind::Flood) return {};
  return rule.Window == 1 ? tr("in 1 second") : tr("in %1 seconds").arg(rule.Window);
}

// The table is flat: a valid parent has no rows and no columns.
int RulesModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rules_.size()); }

int RulesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant RulesModel::data(const QModelIndex& index, int role) const {
  // Rows past the end give an empty value rather than indexing out of range.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const keeper::Rule& r = rules_[size_t(index.row())];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case Kind: return kindText(r.What);
      case Value:
        // Ping's value column shows the UDP flag in words rather than the raw Text.
        if (r.What == RuleKind::Ping) return r.Text == "noudp" ? tr("also without UDP") : QString();
        return shownText(decodeText(r.Text), TextPlace::OwnLine);
      case Limit: return limitText(r);
      case Window: return windowText(r);
      case Reason: return shownText(decodeText(r.Reason), TextPlace::OwnLine);
      case AddedBy: return UsersModel::authorText(r.AddedBy);
      case AddedAt: return UsersModel::timeText(r.AddedAt);
      default: return {};
    }
  }
  // Limit, Window and AddedAt sort as numbers, so 10 sorts after 9. The other columns sort by
  // their shown text, lower-cased so that letter case is ignored.
  if (role == SortRole) {
    switch (index.column()) {
      case Limit: return r.Limit;
      case Window: return r.Window;
      case AddedAt: return r.AddedAt;
      default: return data(index, Qt::DisplayRole).toString().toLower();
    }
  }
  return {};
}

QVariant RulesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal headers have text; rows are not labelled.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Kind: return tr("Kind");
    case Value: return tr("Value");
    case Limit: return tr("Limit");
    case Window: return tr("Window");
    case Reason: return tr("Reason");
    case AddedBy: return tr("Added by");
    case AddedAt: return tr("Added at");
    default: return {};
  }
}

}  // namespace dravel
