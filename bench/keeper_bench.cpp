// SPDX-License-Identifier: GPL-3.0-or-later
// The keeper's decision for one join against 10,000 entries, 1,000 of them
// patterns, while the bot is an operator: the join and the leave that follows
// it, for a stranger (every pattern that could match is tried, none does), a
// regular (found by name), and a shitlisted user (a pattern matches; a ban is
// made). The baseline looks up one exact name in the same entries.

#include "keeper/keeper.h"
#include "keeper/users_store.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kEntries = 10000;
constexpr int kPatterns = 1000;

// The entries in memory: the keeper reads its store only once, when it starts.
class HeldStore final : public keeper::UsersStore {
public:
  explicit HeldStore(std::vector<keeper::Entry> entries) { snapshot_.Entries = std::move(entries); }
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
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray word;
  for (int i = 0; i < length; ++i) word += kLetters[random() % 36];
  return word;
}

// Names of 4 to 12 characters; patterns of the usual shapes: a clan or a
// prefix (`clan*`), an ending (`*bot`), a part anywhere (`*spam*`), single
// letters left open (`ab?cd*`).
std::vector<keeper::Entry> Entries() {
  std::mt19937 random(1);
  std::vector<keeper::Entry> entries;
  for (int i = 0; i < kEntries - kPatterns; ++i) {
    entries.push_back({Word(random, 4 + int(random() % 9)), 1 + int(random() % 100), false, false, {}, {}, 0});
  }
  for (int i = 0; i < kPatterns; ++i) {
    QByteArray pattern;
    switch (i % 10) {
      case 0:
      case 1:
      case 2:
      case 3: pattern = Word(random, 2 + int(random() % 4)) + '*'; break;
      case 4:
      case 5:
      case 6: pattern = '*' + Word(random, 2 + int(random() % 4)); break;
      case 7: pattern = '*' + Word(random, 3 + int(random() % 3)) + '*'; break;
      default: pattern = Word(random, 2) + '?' + Word(random, 2) + '*'; break;
    }
    entries.push_back({pattern, 0, false, true, "Unwanted", {}, 0});
  }
  entries.push_back({"Regular", 50, false, false, {}, {}, 0});
  entries.push_back({"zz9*", 0, false, true, "Unwanted", {}, 0});
  return entries;
}

struct Fixture {
  HeldStore store{Entries()};
  keeper::Keeper keeper{store, {}, [] { return qint64(0); }};

  Fixture() {
    QString error;
    keeper.Load(&error);
    keeper.LoggedOnAs("Keeper");
    keeper.JoinedChannel("Clan Test");
    keeper.UserInChannel("Keeper", keeper::Keeper::kOperatorFlag);
  }
};

void JoinAndLeave(benchmark::State& state, const QByteArray& name, std::size_t removals) {
  Fixture f;
  for (auto _ : state) {
    keeper::Output joined = f.keeper.UserJoins(name, 0);
    if (joined.Actions.size() != removals) state.SkipWithError("unexpected decision");
    benchmark::DoNotOptimize(joined);
    benchmark::DoNotOptimize(f.keeper.UserLeaves(name));
  }
}

void JoinOfAStranger(benchmark::State& state) { JoinAndLeave(state, "Wanderer42x", 0); }
void JoinOfARegular(benchmark::State& state) { JoinAndLeave(state, "Regular", 0); }
void JoinOfAShitlistedUser(benchmark::State& state) { JoinAndLeave(state, "zz9flooder", 1); }
BENCHMARK(JoinOfAStranger);
BENCHMARK(JoinOfARegular);
BENCHMARK(JoinOfAShitlistedUser);

void BaselineExactLookup(benchmark::State& state) {
  Fixture f;
  const QByteArray name = "Regular";
  for (auto _ : state) benchmark::DoNotOptimize(f.keeper.Users().Find(name));
}
BENCHMARK(BaselineExactLookup);

}  // namespace

BENCHMARK_MAIN();
