// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that make, list and remove the keeper's rules, and read its history.
#include "keeper/keeper.h"

#include "keeper/keeper_state.h"
#include "keeper/name_rules.h"
#include "keeper/rules/rule_book.h"
#include "keeper/users_store.h"

#include <QDateTime>
#include <QTimeZone>

#include <limits>

#include <utility>

namespace keeper {

namespace {

constexpr qsizetype kMaxPhrase = 60;  // a phrase stays within one machine word of GlobScanner
// A longer reason is cut to its first 100 bytes rather than refused.
constexpr qsizetype kMaxReason = 100;
// PhraseCommand refuses a new phrase once the book holds this many phrase rules.
constexpr int kMaxPhrases = 5000;

struct Words {
  QByteArray first;
  QByteArray rest;
};

// Returns the first word and the trimmed remainder, e.g. "  add  foo bar " gives "add" and "foo
// bar"; with no space the remainder is empty, and an empty text gives two empty words.
Words Split(const QByteArray& text) {
  const QByteArray trimmed = text.trimmed();
  const qsizetype space = trimmed.indexOf(' ');
  if (space < 0) return {trimmed, {}};
  return {trimmed.left(space), trimmed.mid(space + 1).trimmed()};
}

// *value is written even when the read fails; the range is inclusive at both ends, and text that
// is not wholly a number fails.
bool ReadNumber(const QByteArray& text, qint64 low, qint64 high, qint64* value) {
  bool ok = false;
  *value = text.toLongLong(&ok);
  return ok && *value >= low && *value <= high;
}

QByteArray Number(qint64 n) { return QByteArray::number(n); }

// Rules and removals made by an owner are signed "owner" instead of the asker's name.
QByteArray Label(bool owner, const QByteArray& name) { return owner ? QByteArray("owner") : name; }

// A product code as the server gives it: four letters or digits.
bool ProductCode(const QByteArray& code) {
  // Only upper-case letters and digits pass, so callers upper-case the code before asking.
  if (code.size() != 4) return false;
  for (char c : code) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

QByteArray Describe(const Rule& rule) {
  // Builds a line such as "#3 flood talk more than 5 in 10 s by owner", with " (REASON)" placed
  // before " by" when a reason is set.
  QByteArray text = "#" + Number(rule.Id) + ' ' + RuleWord(rule.What);
  switch (rule.What) {
    case Rule::Kind::Phrase: text += " \"" + rule.Text + '"'; break;
    case Rule::Kind::Product: text += ' ' + rule.Text; break;
    case Rule::Kind::Level: text += ' ' + rule.Text + " below " + Number(rule.Limit); break;
    // A ping rule with no limit and no "noudp" is shown as just "#N ping".
    case Rule::Kind::Ping:
      if (rule.Limit > 0) text += " above " + Number(rule.Limit) + " ms";
      if (rule.Text == "noudp") text += " or no UDP";
      break;
    case Rule::Kind::Idle: text += ' ' + Number(rule.Limit) + " minutes"; break;
    case Rule::Kind::Flood:
      text += ' ' + rule.Text + " more than " + Number(rule.Limit) + " in " + Number(rule.Window) + " s";
      break;
    case Rule::Kind::Protection: text += " on"; break;
  }
  if (!rule.Reason.isEmpty()) text += " (" + rule.Reason + ")";
  return text + " by " + rule.AddedBy;
}

QByteArray DescribeRow(const HistoryRow& row) {
  // Times are shown in UTC to the minute, whatever the host's time zone.
  const QByteArray when =
      QDateTime::fromMSecsSinceEpoch(row.At, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd hh:mm")).toUtf8();
  QByteArray text = when + ' ' + row.Action + ' ' + row.Target + " by " + row.Actor;
  // The channel part is left out when the row has none.
  if (!row.Channel.isEmpty()) text += " in " + row.Channel;
  if (!row.Reason.isEmpty()) text += ": " + row.Reason;
  return text;
}

}  // namespace

void Keeper::WriteRule(const Asker& asker, Rule rule, bool remove, const QByteArray& done, Output& out) {
  // A new or changed rule is signed by the asker and takes the asker's rank as AuthorRank, so
  // whoever changes a rule becomes the author that later rank checks compare against; a removal
  // writes the rule as it stood.
  if (!remove) {
    rule.AddedBy = Label(asker.via == Asker::Via::Owner, asker.Name);
    rule.AddedAt = clock_();
    rule.AuthorRank = asker.Rank;
  }
  // Both callbacks share one Rule: PutRule is handed a pointer to it, and the second callback
  // reads written->Id after the write.
  auto written = std::make_shared<Rule>(std::move(rule));
  Store(
      out,
      [written, remove, by = Label(asker.via == Asker::Via::Owner, asker.Name)](UsersStore& store,
                                                                                StoreResult& result) {
        // The first callback does the store work and fills in result; the second acts on that
        // result and may add to a later Output.
        result.ok = remove ? store.RemoveRule(written->Id, by, &result.flag, &result.error)
                           : store.PutRule(written.get(), &result.error);
      },
      [this, asker, written, remove, done](const StoreResult& result, Output& later) {
        const Asker to = Reach(asker);
        // When the write fails, the book is left as it was.
        if (!Saved(result.ok, result.error, to, later)) return;
        // The book is rebuilt from a copy of its rules, because a RuleBook and its PhraseSet are
        // built once and never changed: the old rule with this Id is dropped, and unless this is a
        // removal the written one is appended.
        std::vector<Rule> rules = rules_->Rules();
        std::erase_if(rules, [&](const Rule& r) { return r.Id == written->Id; });
        if (!remove) rules.push_back(*written);
        rules_ = std::make_unique<RuleBook>(std::move(rules));
        // For example, "Users of W2BN are removed (rule 12)".
        const QByteArray text = remove ? done : done + " (rule " + Number(written->Id) + ")";
        Answer(to, text + ".", later);
        Note(to, Notice::Kind::Done, text, {}, later);
        // The users here now are looked at under the new rule.
        if (!remove && operator_ && Speaking()) LookAtChannel(false, later);
      });
}

void Keeper::PhraseCommand(const Asker& asker, const QByteArray& args, Output& out) {
  const Words words = Split(args);
  const QByteArray verb = FoldName(words.first);
  constexpr const char* kUsage = "Usage: phrase add PATTERN|\"A PHRASE\" [REASON], phrase del ID";
  if (verb == "add") {
    QByteArray pattern;
    QByteArray reason;
    // A quoted phrase may hold spaces, and any text after the closing quote is the reason; without
    // a closing quote only the usage is given.
    if (words.rest.startsWith('"')) {
      const qsizetype close = words.rest.indexOf('"', 1);
      if (close < 0) return Answer(asker, kUsage, out);
      pattern = words.rest.mid(1, close - 1).trimmed();
      reason = words.rest.mid(close + 1).trimmed();
    } else {
      const Words rest = Split(words.rest);
      pattern = rest.first;
      reason = rest.rest;
    }
    // Length is counted in bytes after trimming, and 1 to 60 are allowed.
    if (pattern.isEmpty() || pattern.size() > kMaxPhrase) {
      return Answer(asker, "Usage: phrase add PATTERN [REASON] (a pattern of up to 60 characters)", out);
    }
    // One pass both counts the phrase rules for the cap and refuses a pattern that SameName finds
    // equal to an existing one.
    qsizetype phrases = 0;
    for (const Rule& rule : rules_->Rules()) {
      if (rule.What != Rule::Kind::Phrase) continue;
      ++phrases;
      if (SameName(rule.Text, pattern))
        return Answer(asker, "That phrase is rule " + Number(rule.Id) + " already.", out);
    }
    if (phrases >= kMaxPhrases) return Answer(asker, "There are too many phrase rules already.", out);
    Rule rule;
    rule.What = Rule::Kind::Phrase;
    rule.Text = pattern;
    rule.Reason = reason.left(kMaxReason);
    return WriteRule(asker, rule, false, "Phrase \"" + pattern + "\" removes who says it", out);
  }
  // Removal goes through RuleCommand so that its author-rank check applies.
  if (verb == "del") return RuleCommand(asker, "del " + words.rest, out);
  Answer(asker, kUsage, out);
}

void Keeper::ProductCommand(const Asker& asker, const QByteArray& args, Output& out) {
  const Words words = Split(args);
  const QByteArray verb = FoldName(words.first);
  const Words rest = Split(words.rest);
  // The code is upper-cased first, so "w2bn" is accepted as W2BN.
  const QByteArray code = rest.first.toUpper();
  if ((verb != "add" && verb != "del") || !ProductCode(code)) {
    return Answer(asker, "Usage: product add CODE [REASON], product del CODE (CODE as W2BN, D2DV, WAR3, ...)", out);
  }
  const Rule* existing = nullptr;
  // If several rules name the code, the last one in the book is the one found.
  for (const Rule& rule : rules_->Rules()) {
    if (rule.What == Rule::Kind::Product && rule.Text.toUpper() == code) existing = &rule;
  }
  if (verb == "del") {
    if (!existing) return Answer(asker, "No rule for " + code + ".", out);
    // Deleting by code becomes deleting by Id, so the rank check in RuleCommand applies.
    return RuleCommand(asker, "del " + Number(existing->Id), out);
  }
  if (existing) return Answer(asker, code + " is rule " + Number(existing->Id) + " already.", out);
  Rule rule;
  rule.What = Rule::Kind::Product;
  rule.Text = code;
  rule.Reason = rest.rest.left(kMaxReason);
  WriteRule(asker, rule, false, "Users of " + code + " are removed", out);
}

void Keeper::LevelCommand(const Asker& asker, const QByteArray& args, Output& out) {
  const Words words = Split(args);
  const QByteArray family = words.first.toUpper();
  const Words rest = Split(words.rest);
  qint64 level = 0;
  const bool off = FoldName(rest.first) == "off";
  // "off" is accepted in place of a level; otherwise the level must be 1 to 255.
  if ((family != "WAR3" && family != "D2") || (!off && !ReadNumber(rest.first, 1, 255, &level))) {
    return Answer(asker, "Usage: level WAR3|D2 LEVEL [REASON], level WAR3|D2 off", out);
  }
  const Rule* existing = rules_->Level(family);
  // An existing rule can be changed or turned off only by an asker whose rank is at least the rank
  // its author had.
  if (existing && existing->AuthorRank > asker.Rank) {
    return Answer(asker, "You cannot change rule " + Number(existing->Id) + ": its author ranks above you.", out);
  }
  if (off) {
    if (!existing) return Answer(asker, "No level rule for " + family + ".", out);
    return WriteRule(asker, *existing, true, "No level rule for " + family, out);
  }
  // A change keeps the existing Id, so WriteRule replaces that rule instead of adding a second one
  // for the family.
  Rule rule = existing ? *existing : Rule{};
  rule.What = Rule::Kind::Level;
  rule.Text = family;
  rule.Limit = level;
  rule.Reason = rest.rest.left(kMaxReason);
  WriteRule(asker, rule, false, family + " users below level " + Number(level) + " are removed", out);
}

void Keeper::PingCommand(const Asker& asker, const QByteArray& args, Output& out) {
  Words words = Split(args);
  const Rule* existing = rules_->Ping();
  // The rank check comes before parsing, so an asker ranked below the author gets the refusal even
  // for a malformed command.
  if (existing && existing->AuthorRank > asker.Rank) {
    return Answer(asker, "You cannot change rule " + Number(existing->Id) + ": its author ranks above you.", out);
  }
  if (FoldName(words.first) == "off") {
    if (!existing) return Answer(asker, "No ping rule.", out);
    return WriteRule(asker, *existing, true, "No ping rule", out);
  }
  qint64 limit = 0;
  // Accepted forms: "300 noudp lag" (limit 300, noudp, reason "lag"), "300 lag now" (limit 300,
  // reason "lag now") and "noudp lag" (limit 0, noudp, reason "lag").
  if (FoldName(words.first) != "noudp") {
    if (!ReadNumber(words.first, 1, 1000000, &limit)) {
      return Answer(asker, "Usage: pinglimit MS [noudp] [REASON], pinglimit noudp [REASON], pinglimit off", out);
    }
    words = Split(words.rest);
  }
  const bool noUdp = FoldName(words.first) == "noudp";
  Rule rule = existing ? *existing : Rule{};
  rule.What = Rule::Kind::Ping;
  rule.Limit = limit;
  rule.Text = noUdp ? QByteArray("noudp") : QByteArray();
  // When the word after the number is not "noudp", it is the start of the reason, so it is put
  // back in front of the rest.
  rule.Reason = (noUdp ? words.rest : (words.first + ' ' + words.rest).trimmed()).left(kMaxReason);
  // For example, limit 300 with noudp gives "Users with a ping above 300 ms or without UDP are
  // removed".
  QByteArray done = limit > 0 ? "Users with a ping above " + Number(limit) + " ms" : QByteArray("Users");
  if (noUdp) done += limit > 0 ? " or without UDP" : " without UDP";
  WriteRule(asker, rule, false, done + " are removed", out);
}

void Keeper::IdleCommand(const Asker& asker, const QByteArray& args, Output& out) {
  const Words words = Split(args);
  const Rule* existing = rules_->Idle();
  if (existing && existing->AuthorRank > asker.Rank) {
    return Answer(asker, "You cannot change rule " + Number(existing->Id) + ": its author ranks above you.", out);
  }
  if (FoldName(words.first) == "off") {
    if (!existing) return Answer(asker, "No idle rule.", out);
    return WriteRule(asker, *existing, true, "No idle rule", out);
  }
  qint64 minutes = 0;
  // The most allowed is one week: 7 * 24 * 60 = 10080 minutes.
  if (!ReadNumber(words.first, 1, 7 * 24 * 60, &minutes)) {
    return Answer(asker, "Usage: idle MINUTES [REASON], idle off", out);
  }
  Rule rule = existing ? *existing : Rule{};
  rule.What = Rule::Kind::Idle;
  rule.Limit = minutes;
  rule.Reason = words.rest.left(kMaxReason);
  WriteRule(asker, rule, false, "Users silent for " + Number(minutes) + " minutes are removed", out);
}

void Keeper::FloodCommand(const Asker& asker, const QByteArray& args, Output& out) {
  const Words words = Split(args);
  const QByteArray what = FoldName(words.first);
  // "flood talk 5 10 spam" splits into what "talk", count "5", window "10" and reason "spam"; for
  // "flood join off", the count word is "off".
  const Words count = Split(words.rest);
  const Words window = Split(count.rest);
  constexpr const char* kUsage = "Usage: flood talk|join COUNT SECONDS [REASON], flood talk|join off";
  if (what != "talk" && what != "join") return Answer(asker, kUsage, out);
  const Rule* existing = what == "talk" ? rules_->FloodTalk() : rules_->FloodJoin();
  if (existing && existing->AuthorRank > asker.Rank) {
    return Answer(asker, "You cannot change rule " + Number(existing->Id) + ": its author ranks above you.", out);
  }
  if (FoldName(count.first) == "off") {
    if (!existing) return Answer(asker, "No flood rule for " + what + ".", out);
    return WriteRule(asker, *existing, true, "No flood rule for " + what, out);
  }
  qint64 limit = 0;
  qint64 seconds = 0;
  // The count must be 1 to 1000 events, within a window of 1 to 3600 seconds.
  if (!ReadNumber(count.first, 1, 1000, &limit) || !ReadNumber(window.first, 1, 3600, &seconds)) {
    return Answer(asker, kUsage, out);
  }
  Rule rule = existing ? *existing : Rule{};
  rule.What = Rule::Kind::Flood;
  rule.Text = what;
  rule.Limit = limit;
  rule.Window = seconds;
  rule.Reason = window.rest.left(kMaxReason);
  WriteRule(asker, rule, false,
            "More than " + Number(limit) + (what == "talk" ? " lines" : " joins") + " in " + Number(seconds) +
                " seconds: a warning, then a kick, then a ban",
            out);
}

void Keeper::ProtectCommand(const Asker& asker, const QByteArray& args, Output& out) {
  const QByteArray word = FoldName(Split(args).first);
  if (word != "on" && word != "off") return Answer(asker, "Usage: protect on|off", out);
  const Rule* existing = rules_->Protection();
  if (existing && existing->AuthorRank > asker.Rank) {
    return Answer(asker, "You cannot change rule " + Number(existing->Id) + ": its author ranks above you.", out);
  }
  if (word == "off") {
    if (!existing) return Answer(asker, "Protection is off.", out);
    return WriteRule(asker, *existing, true, "Protection off", out);
  }
  // Turning protection on twice changes nothing; the rule carries no text, limit or window, only
  // its author's rank.
  if (existing) return Answer(asker, "Protection is on.", out);
  Rule rule;
  rule.What = Rule::Kind::Protection;
  WriteRule(asker, rule, false, "Protection on: who removes the safelisted, the ranked or me is removed", out);
}

void Keeper::ListRules(const Asker& asker, const QByteArray& args, Output& out) {
  QByteArray kind = FoldName(Split(args).first);
  // The short word the command accepts is mapped to the stored word that RuleWord gives.
  if (kind == "protect") kind = "protection";
  QByteArray lines;
  int shown = 0;
  int all = 0;
  // Owners see up to 100 rules and others 5; all keeps counting past the cap, so "and N more" is
  // exact.
  const int most = asker.via == Asker::Via::Owner ? 100 : 5;
  for (const Rule& rule : rules_->Rules()) {
    if (!kind.isEmpty() && RuleWord(rule.What) != kind) continue;
    ++all;
    if (shown >= most) continue;
    ++shown;
    lines += Describe(rule) + '\n';
  }
  // An unknown kind word matches no rule and gets "No WORD rules."
  if (all == 0) return Answer(asker, kind.isEmpty() ? QByteArray("No rules.") : "No " + kind + " rules.", out);
  if (all > shown) lines += "and " + Number(all - shown) + " more.";
  // Non-owners get the lines through AnswerLines, while an owner gets each line as its own answer.
  if (asker.via != Asker::Via::Owner) return AnswerLines(asker, lines, out);
  for (const QByteArray& line : lines.split('\n')) {
    if (!line.isEmpty()) Answer(asker, line, out);
  }
}

void Keeper::RuleCommand(const Asker& asker, const QByteArray& args, Output& out) {
  const Words words = Split(args);
  qint64 id = 0;
  // Ids start at 1, so "rule del 0", a negative id or a non-numeric id gets the usage.
  if (FoldName(words.first) != "del" ||
      !ReadNumber(Split(words.rest).first, 1, std::numeric_limits<qint64>::max(), &id)) {
    return Answer(asker, "Usage: rule del ID (the numbers rules lists)", out);
  }
  const Rule* rule = rules_->Find(id);
  if (!rule) return Answer(asker, "No rule " + Number(id) + ".", out);
  // A refused removal is also reported as a Refused notice.
  if (rule->AuthorRank > asker.Rank) {
    Answer(asker, "You cannot remove rule " + Number(id) + ": its author ranks above you.", out);
    Note(asker, Notice::Kind::Refused, "rule " + Number(id) + ": its author ranks above the asker", {}, out);
    return;
  }
  WriteRule(asker, *rule, true, "Rule " + Number(id) + " removed", out);
}

void Keeper::HistoryCommand(const Asker& asker, const QByteArray& args, Output& out) {
  const QByteArray name = Split(args).first;
  // An empty name reads all history; any other name must pass ValidName.
  if (!name.isEmpty() && !ValidName(name)) return Answer(asker, "Usage: history [NAME]", out);
  // Owners get up to 10 rows and others 5; which rows they are is up to ReadHistory.
  const int limit = asker.via == Asker::Via::Owner ? 10 : 5;
  auto rows = std::make_shared<std::vector<HistoryRow>>();
  Store(
      out,
      [rows, name, limit](UsersStore& store, StoreResult& result) {
        result.ok = store.ReadHistory(name, limit, rows.get(), &result.error);
      },
      [this, asker, rows, name](const StoreResult& result, Output& later) {
        const Asker to = Reach(asker);
        // A failed read is reported as a problem notice, and only a non-owner is also given an
        // answer.
        if (!result.ok) {
          Note(to, Notice::Kind::Problem, result.error.toUtf8(), {}, later);
          if (to.via != Asker::Via::Owner) Answer(to, "The history could not be read.", later);
          return;
        }
        if (rows->empty()) {
          return Answer(to, name.isEmpty() ? QByteArray("No history.") : "No history for " + name + ".", later);
        }
        QByteArray lines;
        for (const HistoryRow& row : *rows) lines += DescribeRow(row) + '\n';
        AnswerLines(to, lines, later);
      });
}

}  // namespace keeper
