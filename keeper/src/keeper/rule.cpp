// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/rule.h"

#include <array>
#include <utility>

namespace keeper {

namespace {

// One table serves both directions: RuleWord maps a kind to its word and RuleKindOf maps a word
// back to its kind, so a new kind needs a row here before it can be named or parsed.
constexpr std::array<std::pair<Rule::Kind, const char*>, 7> kWords{{
    {Rule::Kind::Phrase, "phrase"},
    {Rule::Kind::Product, "product"},
    {Rule::Kind::Level, "level"},
    {Rule::Kind::Ping, "ping"},
    {Rule::Kind::Idle, "idle"},
    {Rule::Kind::Flood, "flood"},
    {Rule::Kind::Protection, "protection"},
}};

}  // namespace

QByteArray RuleWord(Rule::Kind kind) {
  for (const auto& [k, word] : kWords) {
    // A kind absent from the table falls through to "unknown", which RuleKindOf never accepts
    // back.
    if (k == kind) return QByteArray(word);
  }
  return QByteArray("unknown");
}

bool RuleKindOf(const QByteArray& word, Rule::Kind* kind) {
  // Lowering first makes the match case-insensitive ("Flood" gives Flood); with no match, *kind is
  // left untouched.
  const QByteArray lower = word.toLower();
  for (const auto& [k, w] : kWords) {
    if (lower == w) {
      *kind = k;
      return true;
    }
  }
  return false;
}

// A rule of kind Flood with Id 7 gives "flood rule 7".
QByteArray RuleName(const Rule& rule) { return RuleWord(rule.What) + " rule " + QByteArray::number(rule.Id); }

// Parts are joined with single spaces, and there is no leading space when Text is empty. For
// example, a Flood rule with Limit 5, Window 10, Reason "spam" and empty Text gives "5 in 10 s
// (spam)".
QByteArray RuleSummary(const Rule& rule) {
  QByteArray summary = rule.Text;
  const auto add = [&summary](const QByteArray& part) {
    if (!summary.isEmpty()) summary += ' ';
    summary += part;
  };
  switch (rule.What) {
    case Rule::Kind::Level: add("below " + QByteArray::number(rule.Limit)); break;
    case Rule::Kind::Ping: add("over " + QByteArray::number(rule.Limit) + " ms"); break;
    case Rule::Kind::Idle: add(QByteArray::number(rule.Limit) + " min"); break;
    case Rule::Kind::Flood:
      add(QByteArray::number(rule.Limit) + " in " + QByteArray::number(rule.Window) + " s");
      break;
    case Rule::Kind::Phrase:
    case Rule::Kind::Product:
    case Rule::Kind::Protection: break;
  }
  if (!rule.Reason.isEmpty()) add("(" + rule.Reason + ")");
  return summary;
}

}  // namespace keeper
