// SPDX-License-Identifier: GPL-3.0-or-later
// What a script cannot do to its host, whatever it does to the script runner:
// hang it, crash it or exhaust its memory. While each runs, the host keeps
// handling another bot's events and the process goes on; the runner is ended,
// told once, and started again.

#include "scripted_bots.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace scripting_test;

namespace {

// Talks to bot 2 every 20 ms and measures how long each line takes to reach
// its component: the host's thread is never held longer than that.
struct LagProbe {
  ScriptedBots& bots;
  QTimer tick;
  QElapsedTimer clock;
  QList<qint64> sentAt;
  qint64 longest = 0;
  int heard = 0;

  explicit LagProbe(ScriptedBots& b) : bots(b) {
    clock.start();
    QObject::connect(bots.bots[2].component.get(), &Quorvane::UserTalk, &tick, [this] {
      if (sentAt.isEmpty()) return;
      longest = std::max(longest, clock.elapsed() - sentAt.takeFirst());
      ++heard;
    });
    QObject::connect(&tick, &QTimer::timeout, [this] {
      sentAt.append(clock.elapsed());
      bots.server.userTalks("BetaRoom", "Probe", "tick");
    });
    tick.start(20);
  }
};

qint64 hostPeakBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return qint64(usage.ru_maxrss) * 1024;
}

QString mib(qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + " MiB"; }

// A bot whose scripts misbehave, a second whose events are measured, and a
// script that answers while its runner lives.
struct Isolation : ::testing::Test {
  ScriptedBots bots;
  void SetUp() override {
    bots.addBot(1, "Alpha", "AlphaRoom");
    bots.addBot(2, "Beta", "BetaRoom");
  }
  QString alive() {
    return bots.write("alive.js", "on('talk', (bot, user, text) => { if (text === 'ping') print('pong'); });\n");
  }
  // Pings until alive.js answers: a runner that was ended has started again.
  bool answersAgain(int ms = 20000) {
    const qsizetype before = bots.printed().count("pong");
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
      bots.server.userTalks("AlphaRoom", "Visitor", "ping");
      if (waitUntil([&] { return bots.printed().count("pong") > before; }, 500)) return true;
    }
    return false;
  }
  void expectHostUnharmed(const LagProbe& probe, const char* what) {
    EXPECT_TRUE(waitUntil([&] { return probe.heard > 0; })) << what;
    // Stated bound: a script's limit and one more event; the margin is for a loaded test machine.
    EXPECT_LT(probe.longest, 250 + 750) << what;
    for (auto& [id, bot] : bots.bots) {
      EXPECT_TRUE(bot.component->Connected()) << what;
      EXPECT_EQ(bot.disconnects, 0) << what;
    }
    const QString figures = QStringLiteral("%1: longest host lag %2 ms, host peak %3, runner peak %4")
                                .arg(QLatin1String(what))
                                .arg(probe.longest)
                                .arg(mib(hostPeakBytes()), mib(bots.host->runnerPeakMemory()));
    std::printf("%s\n", qPrintable(figures));
    RecordProperty(what, figures.toStdString());
  }
};

// Describing an exception calls the script's own toString: it runs under the
// handler's limit, and a loop there stops only its script.
TEST_F(Isolation, AScriptThatReplacesHowErrorsDescribeThemselvesIsStopped) {
  const char* const cases[] = {
      "Error.prototype.toString = function () { for (;;) {} };\n"
      "Array.prototype.slice = function () { throw new Error('x'); };\n"
      "on('info', () => {});\n",
      "Error.prototype.toString = function () { for (;;) {} };\n"
      "on('info', () => { throw new Error('boom'); });\n",
      "on('info', () => { throw { toString() { for (;;) {} } }; });\n",
  };
  for (const char* source : cases) {
    bots.messages.clear();
    ASSERT_EQ(bots.load({bots.write("hang.js", source), alive()}), 2) << bots.problems().join('\n').toStdString();
    LagProbe probe(bots);
    emit bots.bots[1].component->ServerInfo("Welcome!", false);
    ASSERT_TRUE(waitUntil([&] { return !bots.problems().isEmpty(); }, 20000)) << source;
    runEventLoopFor(100);
    EXPECT_EQ(bots.problems(),
              QStringList{"hang.js: stopped until it is loaded again: a handler ran longer than 250 ms"})
        << source;
    EXPECT_TRUE(answersAgain()) << source;
    expectHostUnharmed(probe, "replaced toString");
  }
}

// Nesting that overflows the engine's own stack ends at most the runner; the
// host tells it once and starts the scripts again.
TEST_F(Isolation, NestingDeepEnoughToOverflowTheEnginesStackCostsOnlyTheScripts) {
  for (const int depth : {5000, 20000, 100000, 1000000}) {
    bots.messages.clear();
    const QByteArray source = "on('info', () => {\n  let a = [];\n  for (let i = 0; i < " + QByteArray::number(depth) +
                              "; i++) a = [a];\n  print('made ' + String(a).length);\n});\n";
    ASSERT_EQ(bots.load({bots.write("deep.js", source), alive()}), 2);
    LagProbe probe(bots);
    emit bots.bots[1].component->ServerInfo("Welcome!", false);
    ASSERT_TRUE(waitUntil([&] { return !bots.messages.isEmpty(); }, 30000)) << depth;
    const QString first = bots.messages.first().text;
    if (depth == 5000) {
      EXPECT_EQ(first, "made 0");
    } else {
      // The engine may refuse it, the watchdog stop it, or the runner end.
      EXPECT_TRUE(first.contains("RangeError") || first.contains("stopped until it is loaded again") ||
                  first.startsWith("Scripts: the script runner "))
          << depth << ": " << first.toStdString();
    }
    EXPECT_LE(bots.problems().filter("Scripts: the script runner").size(), 1) << depth;
    EXPECT_TRUE(answersAgain()) << depth;
    std::printf("depth %d: %s\n", depth, qPrintable(first));
    expectHostUnharmed(probe, "deep nesting");
  }
}

// A file that ends the runner while it loads is left out; the others run.
TEST_F(Isolation, AFileThatEndsTheRunnerWhileLoadingIsLeftOut) {
  const QString deep = bots.write("deep.js", "let a = [];\nfor (let i = 0; i < 200000; i++) a = [a];\nString(a);\n");
  const int loaded = bots.load({deep, alive()});
  EXPECT_EQ(bots.host->files(), (QStringList{deep, bots.dir.filePath("alive.js")}));
  EXPECT_EQ(loaded, 1) << bots.problems().join('\n').toStdString();
  ASSERT_EQ(bots.problems().size(), 1);
  const QString problem = bots.problems().first();
  EXPECT_TRUE(problem.startsWith("deep.js: not loaded: the script runner ") || problem.startsWith("deep.js:3: ") ||
              problem.startsWith("deep.js: stopped"))
      << problem.toStdString();
  EXPECT_TRUE(answersAgain());
}

// Memory: a runner that grows past its limit is ended and started again; a
// long call inside the engine holds only the runner.
TEST_F(Isolation, ARunnerThatExhaustsItsMemoryIsEndedAndStartedAgain) {
  const std::pair<const char*, const char*> cases[] = {
      {"grows in timers",
       "const kept = [];\n"
       "on('info', () => setInterval(() => kept.push('x'.repeat(4e6) + Math.random()), 10));\n"},
      {"one long built-in call",
       "on('info', () => { const s = 'x'.repeat(128 * 1024 * 1024); JSON.stringify(s); });\n"},
  };
  for (const auto& [what, source] : cases) {
    scripting::ScriptHost::Options options;
    options.memoryLimit = 384LL * 1024 * 1024;
    bots.startHost(options);
    bots.messages.clear();
    ASSERT_EQ(bots.load({bots.write("hungry.js", source), alive()}), 2);
    LagProbe probe(bots);
    emit bots.bots[1].component->ServerInfo("Welcome!", false);
    ASSERT_TRUE(waitUntil([&] { return !bots.problems().isEmpty(); }, 30000)) << what;
    const QString problem = bots.problems().first();
    EXPECT_TRUE(problem ==
                    "Scripts: the script runner used more than 384 MiB of memory; the scripts start again in 1 s" ||
                problem.startsWith("Scripts: the script runner crashed") ||
                problem == "hungry.js: stopped until it is loaded again: a handler ran longer than 250 ms")
        << what << ": " << problem.toStdString();
    EXPECT_TRUE(answersAgain()) << what;
    expectHostUnharmed(probe, what);
  }
}

}  // namespace
