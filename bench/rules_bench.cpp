// SPDX-License-Identifier: GPL-3.0-or-later
// What the keeper's rules cost a line said in the channel: a talk event from
// an unranked user in a channel of 10,000 entries (1,000 of them patterns),
// with 1,000 phrase rules and a flood rule, the bot an operator; no phrase
// matches, so every line is looked up in full. The baseline is the same event
// in the same channel with no rules.

#include "keeper/keeper.h"
#include "keeper/rules/phrase_set.h"
#include "keeper/users_store.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kEntries = 10000;
constexpr int kPatterns = 1000;
constexpr int kPhrases = 1000;

// The users and rules in memory: the keeper reads its store only when it starts.
class HeldStore final : public keeper::UsersStore {
public:
  explicit HeldStore(keeper::UsersSnapshot snapshot) : snapshot_(std::move(snapshot)) {}
  bool Load(keeper::UsersSnapshot* snapshot, QString*) override {
    *snapshot = snapshot_;
    return true;
  }
  bool PutEntry(const keeper::Entry&, QString*) override { return true; }
  bool RemoveEntry(const QByteArray&, const QByteArray&, bool*, QString*) override { return true; }
  bool PutBan(const keeper::Ban&, QString*) override { return true; }
  bool RemoveBan(const QByteArray&, const QByteArray&, const QByteArray&, bool*, QString*) override { return true; }
  bool AddMail(keeper::Mail*, QString*) override { return true; }
  bool ClaimMail(qint64, qint64, qint64, bool*, QString*) override { return true; }
  bool ReleaseMail(qint64, QString*) override { return true; }
  bool TakeMail(qint64, bool*, QString*) override { return true; }
  bool AddHistory(keeper::HistoryRow*, QString*) override { return true; }
  bool ChangedElsewhere() override { return false; }
  bool ClaimVoice(const QByteArray&, const QByteArray& bot, bool, qint64, qint64, QByteArray* holder,
                  QString*) override {
    *holder = bot;
    return true;
  }
  bool ReleaseVoice(const QByteArray&, const QByteArray&, QString*) override { return true; }

private:
  keeper::UsersSnapshot snapshot_;
};

QByteArray Word(std::mt19937& random, int length) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
  QByteArray word;
  for (int i = 0; i < length; ++i) word += kLetters[random() % 26];
  return word;
}

std::vector<keeper::Entry> Entries(std::mt19937& random) {
  std::vector<keeper::Entry> entries;
  for (int i = 0; i < kEntries - kPatterns; ++i) {
    entries.push_back({Word(random, 4 + int(random() % 9)), 1 + int(random() % 100), false, false, {}, {}, 0});
  }
  for (int i = 0; i < kPatterns; ++i) {
    entries.push_back({Word(random, 2 + int(random() % 4)) + '*', 0, false, true, "Unwanted", {}, 0});
  }
  return entries;
}

// Phrases of the usual shapes: a word, two words, a word with a letter left
// open, two words with anything between them.
std::vector<keeper::Rule> Rules(std::mt19937& random) {
  std::vector<keeper::Rule> rules;
  for (int i = 0; i < kPhrases; ++i) {
    keeper::Rule rule;
    rule.Id = i + 1;
    rule.What = keeper::Rule::Kind::Phrase;
    switch (i % 4) {
      case 0: rule.Text = Word(random, 4 + int(random() % 5)); break;
      case 1: rule.Text = Word(random, 3 + int(random() % 4)) + ' ' + Word(random, 3 + int(random() % 4)); break;
      case 2: rule.Text = Word(random, 3) + '?' + Word(random, 3); break;
      default: rule.Text = Word(random, 4) + '*' + Word(random, 4); break;
    }
    rules.push_back(rule);
  }
  keeper::Rule flood;
  flood.Id = kPhrases + 1;
  flood.What = keeper::Rule::Kind::Flood;
  flood.Text = "talk";
  flood.Limit = 1000000;  // counted, never reached
  flood.Window = 10;
  rules.push_back(flood);
  return rules;
}

// Lines of 60 to 120 characters of short words, as chat goes; those that a
// phrase happens to match are left out, so that every line is looked up in full.
std::vector<QByteArray> Lines(std::mt19937& random, const std::vector<keeper::Rule>& rules) {
  std::vector<QByteArray> phrases;
  for (const keeper::Rule& rule : rules) {
    if (rule.What == keeper::Rule::Kind::Phrase) phrases.push_back(rule.Text);
  }
  const keeper::PhraseSet set(phrases);
  std::vector<QByteArray> lines;
  while (lines.size() < 64) {
    QByteArray line;
    const int length = 60 + int(random() % 61);
    while (line.size() < length) line += Word(random, 1 + int(random() % 7)) + ' ';
    if (set.Find(line.trimmed()) < 0) lines.push_back(line.trimmed());
  }
  return lines;
}

void Talk(benchmark::State& state, bool withRules) {
  std::mt19937 random(3);
  keeper::UsersSnapshot snapshot;
  snapshot.Entries = Entries(random);
  std::vector<keeper::Rule> rules = Rules(random);
  const std::vector<QByteArray> lines = Lines(random, rules);
  if (withRules) snapshot.Rules = std::move(rules);
  HeldStore store(std::move(snapshot));
  qint64 now = 0;
  keeper::Keeper keeper(store, {}, [&now] { return now; });
  QString error;
  if (!keeper.Load(&error)) return state.SkipWithError(error.toUtf8().constData());
  keeper.LoggedOnAs("Keeper");
  keeper.JoinedChannel("Clan Test");
  keeper.UserInChannel("Keeper", keeper::Keeper::kOperatorFlag);
  keeper.UserInChannel("Talker", 0);
  size_t i = 0;
  for (auto _ : state) {
    now += 1000;
    keeper::Output out = keeper.UserTalk("Talker", lines[i++ % lines.size()]);
    if (!out.Actions.empty()) return state.SkipWithError(out.Actions[0].Line.constData());
    benchmark::DoNotOptimize(out);
  }
}

void BM_TalkWithoutRules(benchmark::State& state) { Talk(state, false); }
void BM_TalkUnder1000PhraseRules(benchmark::State& state) { Talk(state, true); }

BENCHMARK(BM_TalkWithoutRules);
BENCHMARK(BM_TalkUnder1000PhraseRules);

}  // namespace

BENCHMARK_MAIN();
