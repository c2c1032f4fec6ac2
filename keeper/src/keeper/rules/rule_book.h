// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/rule.h"
#include "keeper/rules/phrase_set.h"
#include "keeper/rules/user_facts.h"

#include <QByteArray>
#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace keeper {

// The keeper's rules as read from the store, made ready once per load for the
// questions every event asks: does this line hold a banned phrase, does this
// user's product, level or ping keep them out. Whether a user is spared (the
// bot, the ranked, the safelisted) is the keeper's question, not the book's.
class RuleBook {
public:
  RuleBook() = default;
  explicit RuleBook(std::vector<Rule> rules);
  RuleBook(const RuleBook&) = delete;
  RuleBook& operator=(const RuleBook&) = delete;

  const std::vector<Rule>& Rules() const { return rules_; }
  const Rule* Find(qint64 id) const;

  // The phrase rule a line said or emoted breaks, or null.
  const Rule* PhraseIn(const QByteArray& line) const;
  // The product, level or ping rule that keeps a user out, or null.
  const Rule* KeepsOut(const UserFacts& user) const;

  // The one rule of these kinds, or null.
  const Rule* Idle() const { return Single(idle_); }
  const Rule* FloodTalk() const { return Single(floodTalk_); }
  const Rule* FloodJoin() const { return Single(floodJoin_); }
  const Rule* Protection() const { return Single(protection_); }
  // The level rule for "WAR3" or "D2", the ping rule.
  const Rule* Level(const QByteArray& family) const;
  const Rule* Ping() const { return Single(ping_); }

  // Rules for the products of one family: WAR3 for Warcraft III and its
  // expansion, D2 for Diablo II and its expansion; empty for others.
  static QByteArray LevelFamily(const QByteArray& product);

private:
  const Rule* Single(qsizetype i) const { return i < 0 ? nullptr : &rules_[size_t(i)]; }

  std::vector<Rule> rules_;
  std::vector<qsizetype> phraseRules_;  // PhraseSet index -> rules_ index
  std::unique_ptr<PhraseSet> phrases_;
  QHash<QByteArray, qsizetype> products_;  // upper-case code -> rules_ index
  qsizetype war3Level_ = -1;
  qsizetype d2Level_ = -1;
  qsizetype ping_ = -1;
  qsizetype idle_ = -1;
  qsizetype floodTalk_ = -1;
  qsizetype floodJoin_ = -1;
  qsizetype protection_ = -1;
};

}  // namespace keeper
