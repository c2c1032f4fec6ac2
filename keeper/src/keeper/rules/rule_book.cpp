// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/rules/rule_book.h"

namespace keeper {

RuleBook::RuleBook(std::vector<Rule> rules) : rules_(std::move(rules)) {
  std::vector<QByteArray> phrases;
  // Where a database holds two rules of a kind that takes one, the newest (highest id) counts.
  const auto keep = [this](qsizetype& slot, qsizetype i) {
    // A slot of -1 takes the first rule it meets, and after that a higher Id replaces it, so with
    // ping rules 4 and 9 the book keeps 9 whatever their order.
    if (slot < 0 || rules_[size_t(slot)].Id < rules_[size_t(i)].Id) slot = i;
  };
  for (qsizetype i = 0; i < qsizetype(rules_.size()); ++i) {
    const Rule& rule = rules_[size_t(i)];
    switch (rule.What) {
      case Rule::Kind::Phrase:
        // An empty phrase is left out, so phraseRules_ holds only the filed phrases, and PhraseSet
        // index k maps to rules_ index phraseRules_[k].
        if (rule.Text.isEmpty()) break;
        phrases.push_back(rule.Text);
        phraseRules_.push_back(i);
        break;
      case Rule::Kind::Product:
        // When two rules name one code, the one earlier in rules_ is kept, not the one with the
        // higher Id.
        if (!products_.contains(rule.Text.toUpper())) products_.insert(rule.Text.toUpper(), i);
        break;
      case Rule::Kind::Level:
        if (rule.Text.toUpper() == "WAR3") keep(war3Level_, i);
        if (rule.Text.toUpper() == "D2") keep(d2Level_, i);
        break;
      // A ping rule is kept whatever its Limit and Text are; KeepsOut then decides whether it
      // removes anyone.
      case Rule::Kind::Ping: keep(ping_, i); break;
      case Rule::Kind::Idle:
        if (rule.Limit > 0) keep(idle_, i);
        break;
      case Rule::Kind::Flood:
        // A flood rule with a zero or negative count or window is never active.
        if (rule.Limit <= 0 || rule.Window <= 0) break;
        if (rule.Text.toLower() == "talk") keep(floodTalk_, i);
        if (rule.Text.toLower() == "join") keep(floodJoin_, i);
        break;
      case Rule::Kind::Protection: keep(protection_, i); break;
    }
  }
  // With no phrases, phrases_ stays null, and PhraseIn reads that as having no phrase rule.
  if (!phrases.empty()) phrases_ = std::make_unique<PhraseSet>(phrases);
}

// A linear search; an unknown id gives null.
const Rule* RuleBook::Find(qint64 id) const {
  for (const Rule& rule : rules_) {
    if (rule.Id == id) return &rule;
  }
  return nullptr;
}

const Rule* RuleBook::PhraseIn(const QByteArray& line) const {
  if (!phrases_) return nullptr;
  const qsizetype found = phrases_->Find(line);
  return found < 0 ? nullptr : &rules_[size_t(phraseRules_[size_t(found)])];
}

QByteArray RuleBook::LevelFamily(const QByteArray& product) {
  // Only exact upper-case codes match; KeepsOut upper-cases the product before asking.
  if (product == "WAR3" || product == "W3XP") return "WAR3";
  if (product == "D2DV" || product == "D2XP") return "D2";
  return {};
}

const Rule* RuleBook::Level(const QByteArray& family) const {
  if (family == "WAR3") return Single(war3Level_);
  if (family == "D2") return Single(d2Level_);
  return nullptr;
}

const Rule* RuleBook::KeepsOut(const UserFacts& user) const {
  // The checks run product, then level, then ping, and the first rule that applies is the one
  // returned.
  if (!products_.isEmpty() && !user.Product.isEmpty()) {
    const auto it = products_.constFind(user.Product.toUpper());
    if (it != products_.constEnd()) return &rules_[size_t(*it)];
  }
  if (const Rule* level = Level(LevelFamily(user.Product.toUpper()))) {
    const int has = StatstringLevel(user.Statstring);
    // A negative level is read as unknown and removes no one; with Limit 10, a user at level 9 is
    // removed and a user at level 10 stays.
    if (has >= 0 && has < level->Limit) return level;
  }
  if (const Rule* ping = Ping()) {
    const bool noUdp = (user.Flags & UserFacts::kNoUdpFlag) != 0 || user.Ping == -1;
    // With Limit 300, a ping of 301 is removed; a ping of -1 counts only as no UDP, and is removed
    // only when Text is "noudp".
    if (ping->Limit > 0 && user.Ping > ping->Limit) return ping;
    if (noUdp && ping->Text == "noudp") return ping;
  }
  return nullptr;
}

}  // namespace keeper
