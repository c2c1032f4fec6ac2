// SPDX-License-Identifier: GPL-3.0-or-later
// What no script may do to its host: stall it past the limit, lose another
// bot's events, take its other handlers down with an exception, flood it with
// lines, reach files or the network; and what a reload must keep.

#include "scripted_bots.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace scripting_test;
using scripting::ScriptMessage;

namespace {

TEST(ScriptSafety, AnEndlessLoopIsStoppedWhileAnotherBotsChatKeepsArriving) {
  ScriptedBots bots;
  bots.addBot(1, "Alpha", "AlphaRoom");
  bots.addBot(2, "Beta", "BetaRoom");
  // spin.js loops for ever only on "spin"; count.js keeps Beta's lines and prints them all, in
  // order, on "done".
  bots.load({bots.write("spin.js",
                        "on('talk', (bot, user, text) => {\n"
                        "  if (text === 'spin') for (;;) {}\n"
                        "  print('spin.js heard ' + text);\n"
                        "});\n"),
             bots.write("count.js",
                        "const heard = [];\n"
                        "on('talk', (bot, user, text) => {\n"
                        "  if (bot.name !== 'Beta') return;\n"
                        "  if (text === 'done') print(heard.join(','));\n"
                        "  else heard.push(text);\n"
                        "});\n")});
  ASSERT_TRUE(bots.problems().isEmpty()) << bots.problems().join('\n').toStdString();

  QStringList expected;
  QElapsedTimer took;
  took.start();
  // The spin goes first, so all of Beta's fifty lines arrive while spin.js is still looping.
  bots.server.userTalks("AlphaRoom", "Visitor", "spin");
  for (int i = 0; i < 50; ++i) {
    bots.server.userTalks("BetaRoom", "Chatter", "m" + QByteArray::number(i));
    expected.append("m" + QString::number(i));
  }
  bots.server.userTalks("BetaRoom", "Chatter", "done");
  // count.js prints the full ordered list only if every Beta line reached it, none dropped or
  // reordered by the loop.
  ASSERT_TRUE(bots.prints(expected.join(','))) << bots.printed().join('\n').toStdString();
  RecordProperty("spin_to_last_event_ms", QByteArray::number(took.elapsed()).toStdString());
  // Exactly one problem: the handler limit these bots run under, and nothing else.
  EXPECT_EQ(bots.problems(),
            QStringList{"spin.js: stopped until it is loaded again: a handler ran longer than 250 ms"});
  // The first message is the stop, told for Alpha, whose talk started the loop.
  EXPECT_EQ(bots.messages.first().bot, 1) << "told for the bot whose handler ran away";
  // Only count.js is left running.
  EXPECT_EQ(bots.host->running(), QStringList{bots.dir.filePath("count.js")});

  // spin.js is stopped for good; count.js and both bots go on.
  bots.server.userTalks("AlphaRoom", "Visitor", "after");
  // spin.js would answer "after" if it still ran; the second "done" makes count.js print its
  // unchanged list again, so that list must appear twice.
  bots.server.userTalks("BetaRoom", "Chatter", "done");
  ASSERT_TRUE(waitUntil([&] { return bots.printed().count(expected.join(',')) == 2; }))
      << bots.printed().join('\n').toStdString();
  EXPECT_FALSE(bots.printed().join('\n').contains("spin.js heard"));
  for (auto& [id, bot] : bots.bots) {
    EXPECT_TRUE(bot.component->Connected());
    EXPECT_EQ(bot.disconnects, 0);
  }
}

// A runaway is stopped whatever it does to avoid it: a loop in a timer, one
// that catches what stops it, one while loading.
TEST(ScriptSafety, RunawaysAreStoppedWhereverTheyRun) {
  const std::pair<const char*, const char*> cases[] = {
      {"setTimeout(() => { for (;;) {} }, 0);", "a handler ran longer than 100 ms"},
      {"setInterval(() => { for (;;) { try { for (;;) {} } catch (e) {} } }, 10);", "a handler ran longer than 100 ms"},
      {"for (;;) {}", "it ran longer than 100 ms while loading"},
      {"on('talk', () => { for (;;) {} });\nsetTimeout(() => { while (true) print('x'); }, 0);",
       "a handler ran longer than 100 ms"},
  };
  for (const auto& [source, why] : cases) {
    ScriptedBots bots(false, 100);
    bots.addBot(1, "Alpha", "Room");
    bots.load({bots.write("runaway.js", source)});
    ASSERT_TRUE(waitUntil([&] { return bots.problems().join('\n').contains(why); })) << source;
    bots.server.userTalks("Room", "Visitor", "still there?");
    runEventLoopFor(50);
    EXPECT_TRUE(bots.bots[1].component->Connected()) << source;
    // The fourth case prints without end from a timer; this bound shows its lines were capped
    // before it was stopped.
    EXPECT_LE(bots.messages.size(), 22) << source;  // a second's allowance, the note, the stop
  }
}

TEST(ScriptSafety, AScriptThatThrowsKeepsItsOtherHandlers) {
  ScriptedBots bots;
  bots.addBot(1, "Alpha", "Room");
  // The first talk handler throws a ReferenceError, the join handler throws a plain string, and
  // the second talk and the leave handler must still run.
  bots.load({bots.write("thrower.js",
                        "on('talk', (bot, user, text) => {\n"
                        "  undefinedFunction(text);\n"
                        "});\n"
                        "on('talk', (bot, user, text) => print('second heard ' + text));\n"
                        "on('join', (bot, user) => { throw 'not an Error'; });\n"
                        "on('leave', (bot, user) => print(user.name + ' left'));\n")});
  ASSERT_TRUE(bots.server.userJoins("Room", visitor("Visitor")));
  bots.server.userTalks("Room", "Visitor", "one");
  bots.server.userTalks("Room", "Visitor", "two");
  ASSERT_TRUE(bots.server.userLeaves("Room", "Visitor"));
  // The leave line comes from the last event, so every earlier line is in once it appears.
  ASSERT_TRUE(bots.prints("Visitor left"));
  // The second talk handler heard both lines although the one before it threw each time.
  EXPECT_EQ(bots.printed(), (QStringList{"second heard one", "second heard two", "Visitor left"}));
  // A thrown string is told as "uncaught" with its value and no line; each ReferenceError is told
  // with the line that threw it.
  EXPECT_EQ(bots.problems(), (QStringList{"thrower.js: uncaught not an Error",
                                          "thrower.js:2: ReferenceError: undefinedFunction is not defined",
                                          "thrower.js:2: ReferenceError: undefinedFunction is not defined"}));
  // Every problem and line is tagged with the bot whose event caused it and with its script.
  for (const ScriptMessage& m : bots.messages) {
    EXPECT_EQ(m.bot, 1);
    EXPECT_EQ(m.script, "thrower.js");
  }
}

// What a script makes huge is cut before it leaves the runner: an error's
// message as a printed line is; the runner goes on.
TEST(ScriptSafety, AHugeErrorIsToldCut) {
  ScriptedBots bots(false, 5000);  // the error is built within its limit, on a busy machine too
  bots.addBot(1, "Alpha", "Room");
  ASSERT_EQ(bots.load({bots.write("huge.js",
                                  "on('talk', (bot, user, text) => {\n"
                                  "  if (text === 'huge') throw new Error('x'.repeat(1e6));\n"
                                  "  print('still here');\n"
                                  "});\n")}),
            1);
  // "huge" throws and "after" must still reach the same handler.
  bots.server.userTalks("Room", "Visitor", "huge");
  bots.server.userTalks("Room", "Visitor", "after");
  ASSERT_TRUE(bots.prints("still here"));
  ASSERT_EQ(bots.problems().size(), 1);
  // The whole line is cut at 2000 characters: the prefix "huge.js:2: Error: " is 18, so 1982 x's
  // follow, then "...".
  EXPECT_EQ(bots.problems().first(), "huge.js:2: Error: " + QString(2000 - 18, 'x') + "...");
}

TEST(ScriptSafety, AFileThatDoesNotLoadIsReportedWithItsLineAndTheOthersRun) {
  ScriptedBots bots;
  bots.addBot(1, "Alpha", "Room");
  // broken.js fails to parse, throws.js throws after printing, missing.js does not exist, deep.js
  // recurses without end and fine.js is sound; only fine.js should load.
  EXPECT_EQ(bots.load({bots.write("broken.js", "on('talk', () => {});\n\nvar x = ;\n"),
                       bots.write("throws.js", "print('loading');\nnull.property;\n"), bots.dir.filePath("missing.js"),
                       bots.write("deep.js", "function down() { return down() + 1; }\ndown();\n"),
                       bots.write("fine.js", "on('talk', (bot, user, text) => print('fine: ' + text));\n")}),
            1);
  EXPECT_EQ(bots.host->running(), QStringList{bots.dir.filePath("fine.js")});
  const QStringList problems = bots.problems();
  ASSERT_EQ(problems.size(), 4) << problems.join('\n').toStdString();
  EXPECT_TRUE(problems[0].startsWith("broken.js:3: SyntaxError: ")) << problems[0].toStdString();
  EXPECT_EQ(problems[1], "throws.js:2: TypeError: Cannot read property 'property' of null");
  EXPECT_TRUE(problems[2].startsWith("missing.js: cannot be read: ")) << problems[2].toStdString();
  // Running out of stack while loading is told as the engine's RangeError for that file alone.
  EXPECT_EQ(problems[3], "deep.js:1: RangeError: Maximum call stack size exceeded.");
  // Load-time problems belong to no bot, so they carry -1.
  for (const ScriptMessage& m : bots.messages) EXPECT_EQ(m.bot, -1);
  bots.server.userTalks("Room", "Visitor", "hi");
  ASSERT_TRUE(bots.prints("fine: hi"));
  // The line throws.js printed before it threw is kept, although that file does not run.
  EXPECT_EQ(bots.printed(), (QStringList{"loading", "fine: hi"}));
}

TEST(ScriptSafety, ReloadingReplacesScriptsAndTimersAndKeepsEveryBotConnected) {
  ScriptedBots bots;
  bots.addBot(1, "Alpha", "Room");
  bots.addBot(2, "Beta", "Room");
  const QString ticker = bots.write("ticker.js",
                                    "setInterval(() => print('tick'), 10);\n"
                                    "on('talk', (bot, user, text) => print('old ' + text));\n");
  bots.load({ticker});
  // Wait for a tick so the old interval is surely live before the reload.
  ASSERT_TRUE(bots.prints("tick"));
  // Loading a new list replaces the old one entirely: afterwards only new.js is listed.
  bots.load({bots.write("new.js", "on('talk', (bot, user, text) => print(bot.name + ' new ' + text));\n")});
  EXPECT_EQ(bots.host->files(), QStringList{bots.dir.filePath("new.js")});
  // Cleared after the reload, so any late tick or "old" line from ticker.js would show up below.
  bots.messages.clear();
  bots.server.userTalks("Room", "Visitor", "hi");
  ASSERT_TRUE(waitUntil([&] { return bots.printed().size() == 2; }));
  // A little more time, so a tick from the old interval would have had its chance to arrive.
  runEventLoopFor(50);
  QStringList printed = bots.printed();
  // Both bots hear the line; sorting removes their order from the check.
  printed.sort();
  EXPECT_EQ(printed, (QStringList{"Alpha new hi", "Beta new hi"}));
  for (auto& [id, bot] : bots.bots) {
    EXPECT_TRUE(bot.component->Connected());
    EXPECT_EQ(bot.disconnects, 0);
  }
}

// A host may reload from inside a script's own message: nothing more of the
// old runner is heard, and the new scripts hear the events after the load.
TEST(ScriptSafety, AHostMayReloadFromAScriptsMessage) {
  ScriptedBots bots;
  bots.addBot(1, "Alpha", "Room");
  const QString fresh = bots.write("fresh.js", "on('talk', (bot, user, text) => print('fresh ' + text));\n");
  // Reloads from inside the handler of the host's own message signal when a script asks for it.
  QObject::connect(bots.host.get(), &scripting::ScriptHost::message, [&](const ScriptMessage& m) {
    if (m.text == "reload now") bots.host->load({fresh});
  });
  // asks.js prints a second line after the request, and later.js would answer too; neither may be
  // heard once the reload has run.
  ASSERT_EQ(bots.load({bots.write("asks.js", "on('talk', () => { print('reload now'); print('still running'); });\n"),
                       bots.write("later.js", "on('talk', (bot, user, text) => print('later ' + text));\n")}),
            2);
  bots.server.userTalks("Room", "Visitor", "one");
  // Wait until fresh.js alone runs.
  ASSERT_TRUE(waitUntil([&] { return bots.host->running() == QStringList{fresh}; }));
  bots.server.userTalks("Room", "Visitor", "two");
  ASSERT_TRUE(bots.prints("fresh two"));
  // Nothing from the old runner after "reload now": neither "still running" nor later.js's line;
  // fresh.js hears only the event after the load.
  EXPECT_EQ(bots.printed(), (QStringList{"reload now", "fresh two"}));
}

// Flooding the host: a script printing without end, or throwing at every
// event, gives at most a second's allowance of lines and one line saying so.
TEST(ScriptSafety, LinesAScriptGivesAreBoundedPerSecond) {
  ScriptedBots bots;
  bots.addBot(1, "Alpha", "Room");
  // Ten thousand lines while loading, then an error on every talk event.
  bots.load({bots.write("noisy.js",
                        "for (let i = 0; i < 10000; i++) print('line ' + i);\n"
                        "on('talk', () => { throw new Error('again'); });\n")});
  // A hundred events, each of which would add a problem line.
  for (int i = 0; i < 100; ++i) bots.server.userTalks("Room", "Visitor", "x");
  runEventLoopFor(200);
  // The load's second, and at most one more when the events reach the runner after it.
  const QString note = "noisy.js: more than 20 lines in a second; the rest of this second's are dropped";
  const QStringList problems = bots.problems();
  // At least twenty lines and the note; at most two seconds' worth, twice twenty-one.
  EXPECT_GE(bots.messages.size(), 21);
  EXPECT_LE(bots.messages.size(), 42);
  // The note comes straight after the twentieth line, at index 20.
  EXPECT_EQ(bots.messages[20].text, note);
  EXPECT_LE(problems.count(note), 2);
}

// Nothing of the machine: no module loading, no files, no network, no processes.
TEST(ScriptSafety, AScriptReachesNoFilesNetworkOrModules) {
  ScriptedBots bots;
  // Files that set a global if they ever ran; leak.js checks for it afterwards.
  bots.write("secret.mjs", "export const x = 1; globalThis.leaked = true;\n");
  bots.write("secret.js", "globalThis.leaked = true;\n");
  // Eleven names that would reach modules, files, the network, processes or the host's own
  // objects; each must be undefined in a script.
  bots.load({bots.write("probe.js", R"(
    print([typeof require, typeof XMLHttpRequest, typeof Qt, typeof console, typeof importScripts,
           typeof fetch, typeof process, typeof WebSocket, typeof File, typeof gc, typeof leaked].join(','));
  )"),
             bots.write("import.js", "import('./secret.mjs').then(() => print('imported'));\n"),
             bots.write("import_file.js", "import('file://" + bots.dir.filePath("secret.mjs").toUtf8() +
                                              "').then(() => print('imported'));\n"),
             bots.write("static_import.js", "import { x } from './secret.mjs';\nprint(x);\n"),
             bots.write("eval_import.js", "eval(\"import('./secret.mjs')\");\n"),
             bots.write("leak.js", "print(typeof leaked);\n")});
  runEventLoopFor(100);
  const QString undefined = QStringLiteral("undefined");
  // Eleven undefineds from probe.js and one from leak.js: neither secret file ran.
  EXPECT_EQ(bots.printed(), (QStringList{QStringList(11, undefined).join(','), undefined}));
  const QStringList problems = bots.problems();
  ASSERT_EQ(problems.size(), 4) << problems.join('\n').toStdString();
  // The four import files are the four problems, each a SyntaxError.
  for (const QString& problem : problems) EXPECT_TRUE(problem.contains("SyntaxError")) << problem.toStdString();
}

}  // namespace
