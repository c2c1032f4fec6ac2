// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/ranks.h"

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace keeper {

// A rule the keeper applies to users in its channel besides names and patterns.
// Rules live in the users database beside the entries, so every bot sharing it
// applies the same ones. No rule removes a ranked or safelisted user, nor the
// bot itself, and rules act only where the bot holds operator status.
struct Rule {
  enum class Kind {
    Phrase,      // Text: a pattern (`*`, `?`, any letter case) matched against what a user says or emotes
    Product,     // Text: a product code as the server gives it ("W2BN", "D2DV", ...)
    Level,       // Text: "WAR3" or "D2"; Limit: the least level a user of those products must have
    Ping,        // Limit: the highest ping in ms; Text "noudp": also users without UDP or with a ping of -1
    Idle,        // Limit: minutes a user may stay silent
    Flood,       // Text "talk" or "join"; Limit lines or joins within Window seconds
    Protection,  // on while the rule exists: who removes a protected user is removed
  };

  qint64 Id = 0;  // given by the store
  Kind What = Kind::Phrase;
  QByteArray Text;
  qint64 Limit = 0;
  qint64 Window = 0;
  QByteArray Reason;  // shown in the removal
  QByteArray AddedBy;
  qint64 AddedAt = 0;  // milliseconds since the Unix epoch
  int AuthorRank = kOwnerRank;

  friend bool operator==(const Rule&, const Rule&) = default;
};

// One line of the record of removals and changes.
struct HistoryRow {
  qint64 Id = 0;  // given by the store; grows with time
  qint64 At = 0;  // milliseconds since the Unix epoch
  // What happened. Recorded by the store: "add", "change", "remove" (an
  // entry; Target its name, Reason its reason), "unban" (a ban lifted;
  // Channel its channel), "rule added", "rule changed", "rule removed"
  // (Target the rule's RuleName, Reason its RuleSummary). By the keeper:
  // "kick", "ban".
  QByteArray Action;
  QByteArray Actor;    // who did it, or the rule ("phrase rule 3")
  QByteArray Target;   // whom: a name, a pattern, or the rule changed
  QByteArray Channel;  // where, for removals
  QByteArray Reason;
  QByteArray Bot;  // the bot that did or recorded it

  friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

// The history keeps this many rows; the oldest go first.
constexpr int kHistoryRows = 10000;

// The word a kind is stored and shown as ("phrase", "product", "level",
// "ping", "idle", "flood", "protection").
QByteArray RuleWord(Rule::Kind kind);
// The kind a word names (any letter case); false for a word this program does
// not know (a newer one wrote it).
bool RuleKindOf(const QByteArray& word, Rule::Kind* kind);
// "phrase rule 3": how the history and the keeper's answers name a rule.
QByteArray RuleName(const Rule& rule);
// What the rule holds, in a few words ("*spam* (banned words)").
QByteArray RuleSummary(const Rule& rule);

}  // namespace keeper
