// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/copy_users.h"

#include <limits>

#include <vector>

namespace keeper {

// Reads both stores completely, refuses a destination that is not empty, then writes entries,
// bans, mail, values, rules and history, stopping at the first failure. *copied is reset first, so
// after a failure it counts what was already written.
bool CopyUsers(UsersStore& from, UsersStore& to, CopiedUsers* copied, QString* error) {
  *copied = {};
  ScriptValues* fromValues = from.Values();
  ScriptValues* toValues = to.Values();
  if (!fromValues || !toValues) {
    *error = QStringLiteral("a users database without script values cannot be copied");
    return false;
  }
  UsersSnapshot source, target;
  std::vector<ScriptValues::Stored> values, targetValues;
  std::vector<HistoryRow> history, targetHistory;
  // The source history is read in full (up to INT_MAX rows); for the destination, one row is
  // enough to tell whether it is empty.
  if (!from.Load(&source, error) || !fromValues->AllValues(&values, error) ||
      !from.ReadHistory({}, std::numeric_limits<int>::max(), &history, error) || !to.Load(&target, error) ||
      !toValues->AllValues(&targetValues, error) || !to.ReadHistory({}, 1, &targetHistory, error)) {
    return false;
  }
  // Into an empty one only: mail copied twice would be delivered twice.
  if (!target.Entries.empty() || !target.Bans.empty() || !target.Mails.empty() || !targetValues.empty() ||
      !target.Rules.empty() || !targetHistory.empty()) {
    *error = QStringLiteral(
        "the destination already holds users, bans, mail, script values, rules or history; copy into an empty one");
    return false;
  }
  // The copy is no change of anyone's: the history arrives as it was.
  to.RecordAs(false, {});
  for (const Entry& entry : source.Entries) {
    if (!to.PutEntry(entry, error)) return false;
    ++copied->Entries;
  }
  for (const Ban& ban : source.Bans) {
    if (!to.PutBan(ban, error)) return false;
    ++copied->Bans;
  }
  // Taken by value so the claim can be cleared, leaving the mail free for any bot to deliver.
  for (Mail mail : source.Mails) {
    mail.ClaimedUntil = 0;
    if (!to.AddMail(&mail, error)) return false;
    ++copied->Mails;
  }
  for (const ScriptValues::Stored& value : values) {
    if (!toValues->PutValue(value.Script, value.Key, value.Value, error)) return false;
    ++copied->Values;
  }
  for (Rule rule : source.Rules) {
    if (!to.PutRule(&rule, error)) return false;
    ++copied->Rules;
  }
  // Oldest first, so that the new numbers keep the order.
  for (auto row = history.rbegin(); row != history.rend(); ++row) {
    // AddHistory receives a pointer to a copy, so the rows read from the source are left
    // unchanged.
    HistoryRow copy = *row;
    if (!to.AddHistory(&copy, error)) return false;
    ++copied->History;
  }
  return true;
}

}  // namespace keeper
