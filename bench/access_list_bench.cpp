// SPDX-License-Identifier: GPL-3.0-or-later
// The access list's answer for one join (StandingOf) and for `find` (Matching,
// with a name and with a pattern) against 20,000 patterns made to cost as much
// as possible, each family with the name (up to 256 bytes) that is worst for
// it: shared literals, alternating wildcards, wildcards alone, many stars,
// the most pieces a pattern holds, long heads and tails, random near misses.
// The baseline, in the same run, is a join against a plain list: 10,000
// ordinary names and a few patterns.
//
// IndexBytesPerPattern reports what a pattern adds to the heap beside a plain
// name of the same length (its entry and the hash table counted in both).

#include "keeper/access_list.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <functional>
#include <random>

namespace {

using keeper::AccessList;
using keeper::Entry;

constexpr int kPatterns = 20000;
constexpr int kLongestPattern = 64;  // ValidName
constexpr int kNameLength = 256;

// Fifteen bytes that tell pattern i from the others: each bit a wildcard or a literal.
QByteArray Distinct(int i, char literal, char wildcard = '?') {
  QByteArray bytes;
  for (int bit = 0; bit < 15; ++bit) bytes += (i >> bit) & 1 ? wildcard : literal;
  return bytes;
}

struct Family {
  const char* name;
  std::function<QByteArray(int)> pattern;
  QByteArray joiner;       // the name that joins
  QByteArray findPattern;  // a pattern given to find
};

std::vector<Family> Families() {
  const QByteArray as(kNameLength, 'a');
  return {
      // The fault as reported: `*aaa...b...aaa*` with the name all a's, so every
      // place in the name matches up to the b. Here the b is last: the most work.
      {"SharedLiterals", [](int i) { return "*" + QByteArray(46, 'a') + Distinct(i, 'a') + "b*"; }, as,
       "*" + QByteArray(31, 'a') + "c*"},
      // The b in the middle, as the tester had it.
      {"SharedLiteralsSplit",
       [](int i) { return "*" + QByteArray(23, 'a') + "b" + QByteArray(23, 'a') + Distinct(i, 'a') + "*"; }, as,
       "*" + QByteArray(20, 'a') + "b" + QByteArray(20, 'a') + "*"},
      // `*a?a?a...*`: half the bytes are wildcards, the rest the name's.
      {"AlternatingQuestions", [](int i) { return "*" + QByteArray("a?").repeated(23) + Distinct(i, 'a', 'b') + "b*"; },
       QByteArray("ab").repeated(kNameLength / 2), QByteArray("*a?").repeated(20) + "*c*"},
      // Wildcards with one literal at the end.
      {"QuestionHeavy", [](int i) { return "*" + QByteArray(46, '?') + Distinct(i, '?', 'a') + "b*"; }, as,
       "*" + QByteArray(60, '?') + "b*"},
      // `*a*a*a...*b*`: 32 pieces, each found at once, the last one nowhere.
      {"ManyStars", [](int i) { return QByteArray("*a").repeated(16) + "*" + Distinct(i, 'a') + "*b*"; }, as,
       QByteArray("*a").repeated(31) + "c*"},
      // 30 pieces of one byte, a or ?, and a b nowhere: the most pieces a
      // pattern can hold, each found at once.
      {"MostPieces",
       [](int i) {
         QByteArray p = "*";
         for (int k = 0; k < 30; ++k) p += QByteArray(k < 15 && (i >> k) & 1 ? "?" : "a") + "*";
         return p + "b*";
       },
       as, QByteArray("*a").repeated(31) + "c*"},
      // The same with pieces of a or c against a name of both, turn about.
      {"MostPiecesTwoLetters",
       [](int i) {
         QByteArray p = "*";
         for (int k = 0; k < 30; ++k) p += QByteArray(k < 15 && (i >> k) & 1 ? "c" : "a") + "*";
         return p + "b*";
       },
       QByteArray("ac").repeated(kNameLength / 2), QByteArray("*a").repeated(31) + "c*"},
      // 20 pieces of two bytes, each found one place further than it could be.
      {"PiecesOfTwo",
       [](int i) {
         QByteArray p = "*";
         for (int k = 0; k < 20; ++k) p += QByteArray(k < 15 && (i >> k) & 1 ? "a?" : "ab") + "*";
         return p + "bb*";
       },
       QByteArray("aab").repeated(85), QByteArray("*ab").repeated(20) + "*c*"},
      // Heads and tails of 31 bytes compared in full, nothing between.
      {"LongHeadAndTail",
       [](int i) { return QByteArray(16, 'a') + Distinct(i, 'a') + "*" + QByteArray(31, 'a') + "b"; }, as,
       QByteArray(31, 'a') + "*" + QByteArray(31, 'a') + "b"},
      // Random pieces of a, b and ? between a few stars, and a name made from one
      // of them by filling the stars from the same letters and spoiling one byte.
      {"NearlyMatchingRandom",
       [](int i) {
         std::mt19937 random{unsigned(i)};
         QByteArray p = "*";
         while (p.size() < kLongestPattern - 1) {
           const auto r = random() % 16;
           p += r < 2 ? '*' : r < 4 ? '?' : (r % 2 ? 'a' : 'b');
         }
         return p + "*";
       },
       {},
       "*a?b*b?a*"},
  };
}

// Family "NearlyMatchingRandom" joins with a name made from its pattern 0.
QByteArray NearlyMatching(const QByteArray& pattern) {
  std::mt19937 random(99);
  QByteArray name;
  const qsizetype stars = pattern.count('*');
  const qsizetype fill = (kNameLength - (pattern.size() - stars)) / stars;
  for (char c : pattern) {
    if (c == '*') {
      for (qsizetype k = 0; k < fill; ++k) name += random() % 2 ? 'a' : 'b';
    } else {
      name += c == '?' ? 'b' : c;
    }
  }
  name = name.leftJustified(kNameLength, 'a', true);
  name[kNameLength / 2] = name[kNameLength / 2] == 'a' ? 'b' : 'a';
  return name;
}

struct Built {
  AccessList list;
  QByteArray joiner;
  QByteArray findPattern;
};

Built& ListOf(int family) {
  static std::vector<std::unique_ptr<Built>> built(Families().size());
  if (!built[std::size_t(family)]) {
    const Family f = Families()[std::size_t(family)];
    auto b = std::make_unique<Built>();
    std::vector<Entry> entries;
    for (int i = 0; i < kPatterns; ++i) entries.push_back({f.pattern(i), 0, false, true, "unwanted", {}, 0});
    b->joiner = f.joiner.isEmpty() ? NearlyMatching(entries.front().Name) : f.joiner;
    b->findPattern = f.findPattern;
    b->list.Assign(std::move(entries));
    built[std::size_t(family)] = std::move(b);
  }
  return *built[std::size_t(family)];
}

void WorstJoin(benchmark::State& state) {
  Built& b = ListOf(int(state.range(0)));
  state.SetLabel(Families()[std::size_t(state.range(0))].name);
  for (auto _ : state) benchmark::DoNotOptimize(b.list.StandingOf(b.joiner));
}
BENCHMARK(WorstJoin)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

void WorstFindName(benchmark::State& state) {
  Built& b = ListOf(int(state.range(0)));
  state.SetLabel(Families()[std::size_t(state.range(0))].name);
  for (auto _ : state) benchmark::DoNotOptimize(b.list.Matching(b.joiner));
}
BENCHMARK(WorstFindName)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

void WorstFindPattern(benchmark::State& state) {
  Built& b = ListOf(int(state.range(0)));
  state.SetLabel(Families()[std::size_t(state.range(0))].name);
  for (auto _ : state) benchmark::DoNotOptimize(b.list.Matching(b.findPattern));
}
BENCHMARK(WorstFindPattern)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

QByteArray Word(std::mt19937& random, int length) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  QByteArray word;
  for (int i = 0; i < length; ++i) word += kLetters[random() % 36];
  return word;
}

// 10,000 names of 4 to 12 bytes and 20 patterns of the usual shapes; a
// stranger joins.
void BaselinePlainJoin(benchmark::State& state) {
  std::mt19937 random(1);
  std::vector<Entry> entries;
  for (int i = 0; i < 10000; ++i) entries.push_back({Word(random, 4 + int(random() % 9)), 1, false, false, {}, {}, 0});
  for (int i = 0; i < 5; ++i) {
    entries.push_back({Word(random, 3) + "*", 0, false, true, {}, {}, 0});
    entries.push_back({"*" + Word(random, 3), 0, false, true, {}, {}, 0});
    entries.push_back({"*" + Word(random, 4) + "*", 0, false, true, {}, {}, 0});
    entries.push_back({Word(random, 2) + "?" + Word(random, 2) + "*", 0, false, true, {}, {}, 0});
  }
  AccessList list;
  list.Assign(std::move(entries));
  const QByteArray stranger = "Wanderer42x";
  for (auto _ : state) benchmark::DoNotOptimize(list.StandingOf(stranger));
}
BENCHMARK(BaselinePlainJoin);

// Small blocks and the large ones the allocator maps on their own.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void IndexBytesPerPattern(benchmark::State& state) {
  const Family f = Families()[0];
  std::vector<Entry> patterns;
  std::vector<Entry> names;
  for (int i = 0; i < kPatterns; ++i) {
    patterns.push_back({f.pattern(i), 0, false, true, "unwanted", {}, 0});
    QByteArray name = patterns.back().Name;
    names.push_back({name.replace('*', 'x').replace('?', 'y'), 0, false, true, "unwanted", {}, 0});
  }
  double perPattern = 0;
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    auto withPatterns = std::make_unique<AccessList>();
    withPatterns->Assign(patterns);
    const std::size_t patternsHeap = HeapInUse() - before;
    withPatterns.reset();
    const std::size_t between = HeapInUse();
    auto withNames = std::make_unique<AccessList>();
    withNames->Assign(names);
    const std::size_t namesHeap = HeapInUse() - between;
    perPattern = (double(patternsHeap) - double(namesHeap)) / kPatterns;
  }
  state.counters["bytes_per_pattern"] = perPattern;
}
BENCHMARK(IndexBytesPerPattern)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
