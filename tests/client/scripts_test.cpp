// SPDX-License-Identifier: GPL-3.0-or-later
// The user's scripts in the window: loaded from the data folder at start,
// reloaded without touching a connection, their prints and problems as lines
// of the bot concerned, a runaway stopped while the other bot chats on.

#include "client/bot_keepers.h"
#include "client/bot_scripts.h"
#include "client/chat_view.h"
#include "client/colours.h"
#include "client/label_button.h"
#include "client_fixture.h"
#include "config/optionsfrm.h"
#include "kit/wait.h"

#include <simulation/sim_server.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

using namespace dravel;
using namespace clientkit;

namespace {

// The channel both online bots are sent to as their Home Channel. The ini writer appends it to a
// QByteArray, and the waits compare it with each bot's channel as Latin-1.
const QByteArray kChannel = "Town Square";
// Index n-1 gives the username of bot n, so bot 1 is Rowan and bot 2 is Sable. Scripts below
// branch on exactly these names.
const char* const kBotNames[] = {"Rowan", "Sable"};

// True when any run of any stored chat line of the bot contains the text as a substring. It reads
// the bot's history rather than the view, so it also finds lines of a bot that is not being shown.
bool historyHas(const BotData& bot, const QString& text) {
  for (const ChatLine& entry : bot.history())
    for (const ChatRun& run : entry)
      if (run.text.contains(text)) return true;
  return false;
}

// Fixture for scripts read from a scripts folder under the test's data directory. Its helpers
// write script files before or after the window opens, then read the chat view back as plain
// lines.
struct ScriptsInWindow : ClientTest {
  QString scriptsFolder() const { return dir.filePath(QStringLiteral("scripts")); }
  // Creates the folder on demand and truncates any existing file. Writing the same name twice
  // therefore replaces the script, as the reload test does with echo.js.
  void script(const QString& name, const QByteArray& text) {
    QDir().mkpath(scriptsFolder());
    QFile file(QDir(scriptsFolder()).filePath(name));
    // An ASSERT in a void helper returns only from this helper, so a failed open is reported while
    // the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  QStringList viewLines() const {
    // Settles the view before reading it, so lines queued for display are already in the text;
    // every line lookup in these tests goes through here.
    chat_view::settle(*w->RTBc);
    // Splitting the plain text on newline gives one entry per shown line, which filter and count
    // then match against.
    return w->RTBc->toPlainText().split(u'\n');
  }
  // A substring match: "Scripts" matches both "Scripts:" and "Scripts reloaded" lines, while
  // "Scripts:" matches only the first kind.
  QStringList linesWith(const QString& text) const { return viewLines().filter(text); }
  // Lets the window start: the scripts load once it runs.
  void openAndStart(bool realSockets = false) {
    // realSockets is passed through to open; only the online fixture sets it, so the window talks
    // to the simulated servers.
    open(realSockets);
    // One pass of the event loop lets the window start; scripts load only after this, which the
    // first test checks by looking before it.
    QCoreApplication::processEvents();
  }
  // The scripts run in a runner program: a load is done once its line is shown.
  bool lineShows(const QString& text, int count = 1) {
    // Polls for up to 20000 ms until at least count shown lines contain the text. Passing 2 waits
    // for a second matching line instead of stopping at the first.
    return waitUntil([&] { return linesWith(text).size() >= count; }, 20000);
  }
};

// Two bots of the window logged on to the simulated servers, both in one
// channel where visitors come and talk.
struct ScriptsOnline : ScriptsInWindow {
  // The simulated servers; their bnet and BNLS ports are written into each bot's ini section.
  simulation::SimServer server;

  // The destructor body runs before the member server is destroyed, so resetting the window here
  // closes the bots while their server still exists.
  ~ScriptsOnline() override { w.reset(); }  // the bots go before their server

  // Writes sections [1] and [2], one per bot, both pointed at the simulated servers and the shared
  // channel, then opens with real sockets and connects both bots.
  void logOnBoth() {
    QByteArray ini;
    // For n = 1 this appends "[1]\nUsername=Rowan\n…Home Channel=Town Square\n"; n = 2 does the
    // same for Sable.
    for (int n = 1; n <= 2; ++n)
      ini += "[" + QByteArray::number(n) + "]\nUsername=" + kBotNames[n - 1] +
             "\nPassword=demo\nServer=127.0.0.1:" + QByteArray::number(server.bnetPort()) +
             "\nBNLS Server=127.0.0.1:" + QByteArray::number(server.bnlsPort()) +
             "\nCD-Key=1234567890123\nProduct=RATS\nHome Channel=" + kChannel + "\n";
    writeIni(ini);
    openAndStart(true);
    w->connectBot(1);
    w->connectBot(2);
    // Waits until the window and the server both agree that each bot is in the channel, so
    // anything said there afterwards reaches both.
    ASSERT_TRUE(waitUntil(
        [&] {
          return w->Bots[1].channel == QLatin1String(kChannel) && w->Bots[2].channel == QLatin1String(kChannel) &&
                 server.isInChannel(kChannel, kBotNames[0]) && server.isInChannel(kChannel, kBotNames[1]);
        },
        20000));
    // Talker joins after both bots, so each bot sees the join; the tests then make Talker speak to
    // trigger the scripts' talk handlers.
    ASSERT_TRUE(server.userJoins(kChannel, {"Talker", 0, 20, "RATS 0 0 0 0 0 0 0 0 RATS"}));
  }
  // True if either bot shows a Disconnected line or has dropped its connection. It lets a test
  // show that a reload or a stopped script left every connection as it was.
  bool disconnectedOnce() const {
    for (qint16 n = 1; n <= 2; ++n)
      if (historyHas(w->Bots[n], QStringLiteral("Disconnected")) || !w->Bots[n].connected) return true;
    return false;
  }
};

// Only .js files whose names do not start with a dot should load: notes.txt and .hidden.js must
// print nothing, and the summary must count exactly 2.
TEST_F(ScriptsInWindow, ScriptsInTheDataFolderLoadAtStart) {
  script(QStringLiteral("hello.js"), "print('hello from the data folder');\n");
  script(QStringLiteral("second.js"), "print('second too');\n");
  script(QStringLiteral("notes.txt"), "print('not a script');\n");
  script(QStringLiteral(".hidden.js"), "print('an editor lock file');\n");
  open();
  // Checked right after open and before the event loop runs, so scripts must not have started
  // while the window was being built.
  EXPECT_TRUE(linesWith(QStringLiteral("hello")).isEmpty()) << "not while the window is being built";
  QCoreApplication::processEvents();
  ASSERT_TRUE(lineShows(QStringLiteral("Scripts:")));

  EXPECT_EQ(linesWith(QStringLiteral("hello.js")), QStringList{"hello.js: hello from the data folder"});
  EXPECT_EQ(linesWith(QStringLiteral("second.js")), QStringList{"second.js: second too"});
  EXPECT_TRUE(linesWith(QStringLiteral("not a script")).isEmpty());
  EXPECT_TRUE(linesWith(QStringLiteral("lock file")).isEmpty());
  EXPECT_EQ(linesWith(QStringLiteral("Scripts:")),
            QStringList{"Scripts: 2 loaded from " + QDir::toNativeSeparators(scriptsFolder()) + "."});
  // The printed line also goes into the history of bot 1, the bot being shown.
  EXPECT_TRUE(historyHas(w->Bots[1], QStringLiteral("hello from the data folder"))) << "a line of the shown bot";
}

// With no scripts folder, the test expects no script host, no users.db, and no Scripts line at
// start.
TEST_F(ScriptsInWindow, NoScriptsNoHostAndNoUsersDatabaseButWhereToPutThem) {
  ASSERT_FALSE(QDir(scriptsFolder()).exists());
  openAndStart();
  EXPECT_EQ(w->scripts().host(), nullptr);
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("users.db"))));
  EXPECT_TRUE(linesWith(QStringLiteral("Scripts")).isEmpty());
  // Clicking the Reload Scripts label when there is nothing to load gives one line that says where
  // to put *.js files.
  QTest::mouseClick(w->lblscripts, Qt::LeftButton);
  EXPECT_EQ(linesWith(QStringLiteral("Scripts")),
            QStringList{"Scripts reloaded: none yet; put *.js files in " + QDir::toNativeSeparators(scriptsFolder()) +
                        " and click Reload Scripts."});
}

// Bots online before the first script: the scripts loaded by Reload Scripts
// see each bot as it is, not as an empty bot.
TEST_F(ScriptsOnline, ScriptsLoadedLaterSeeTheBotsAsTheyAre) {
  logOnBoth();
  // Waits until Talker is in bot 1's user list, so the script loaded later has a filled list to
  // look at.
  ASSERT_TRUE(waitUntil([&] {
    const QList<ChannelUser> users = w->Bots[1].users();
    return std::any_of(users.begin(), users.end(),
                       [](const ChannelUser& u) { return u.name == QLatin1String("Talker"); });
  }));
  // No host exists yet, because no script existed at start.
  EXPECT_EQ(w->scripts().host(), nullptr);
  // The handler joins name, channel, user count, Talker's product and Talker's description with
  // '|', so the test can split the output into five fields.
  script(QStringLiteral("look.js"),
         "on('talk', function (bot, user, text) {\n"
         "  const talker = bot.users().find(u => u.name === 'Talker');\n"
         "  print([bot.name, bot.channel, bot.users().length, talker.product, talker.description].join('|'));\n"
         "});\n");
  // This reload creates the host while both bots are already online and in the channel.
  QTest::mouseClick(w->lblscripts, Qt::LeftButton);
  ASSERT_TRUE(lineShows(QStringLiteral("Scripts reloaded")));
  server.userTalks(kChannel, "Talker", "hi");
  // Each bot's name, channel and users (with their product and description),
  // not an empty bot.
  const auto looked = [&](qint16 n, const QString& seen) {
    for (const ChatLine& entry : w->Bots[n].history())
      for (const ChatRun& run : entry)
        if (run.text.startsWith(seen)) return run.text;
    return QString();
  };
  ASSERT_TRUE(waitUntil([&] { return !looked(2, QStringLiteral("Sable|")).isEmpty(); }));
  ASSERT_TRUE(waitUntil([&] { return !looked(1, QStringLiteral("Rowan|")).isEmpty(); }));
  for (const QString& line : {looked(1, QStringLiteral("Rowan|")), looked(2, QStringLiteral("Sable|"))}) {
    const QStringList parts = line.trimmed().split(u'|');
    ASSERT_EQ(parts.size(), 5) << line.toStdString();
    EXPECT_EQ(parts[1], QLatin1String(kChannel)) << line.toStdString();
    // At least 3 users: the two bots plus Talker.
    EXPECT_GE(parts[2].toInt(), 3) << line.toStdString();
    // Talker joined with "RATS" as its product, yet the script is expected to see "STAR", the same
    // letters in reverse order.
    EXPECT_EQ(parts[3], QStringLiteral("STAR")) << line.toStdString();
    EXPECT_FALSE(parts[4].isEmpty()) << line.toStdString();
  }
}

// The broken script's third line fails to parse, and that failure is to be reported as one line
// starting with "broken.js:3".
TEST_F(ScriptsInWindow, ASyntaxErrorIsOneRedLineWithFileAndLine) {
  script(QStringLiteral("broken.js"), "// rolls dice\nvar sides = 6;\nvar roll = ;\n");
  script(QStringLiteral("good.js"), "print('ready');\n");
  openAndStart();
  ASSERT_TRUE(lineShows(QStringLiteral("Scripts:")));

  const QStringList reported = linesWith(QStringLiteral("broken.js"));
  ASSERT_EQ(reported.size(), 1) << w->RTBc->toPlainText().toStdString();
  EXPECT_TRUE(reported.first().startsWith("broken.js:3")) << reported.first().toStdString();
  // View runs end with CR LF, so a line that is red as a whole appears as one red run holding the
  // line plus "\r\n".
  const QString text = reported.first() + "\r\n";
  EXPECT_TRUE(view().contains(ChatRun{colours::Red, text})) << "the whole line red";
  // The other script runs, and the count says one did not load.
  EXPECT_EQ(linesWith(QStringLiteral("good.js")), QStringList{"good.js: ready"});
  // "1 of 2" reports that one of the two scripts failed to load.
  EXPECT_EQ(linesWith(QStringLiteral("Scripts:")),
            QStringList{"Scripts: 1 of 2 loaded from " + QDir::toNativeSeparators(scriptsFolder()) + "."});
}

TEST_F(ScriptsInWindow, AUsersDatabaseThatCannotBeOpenedLeavesStorageForTheRun) {
  // users.db is filled with bytes that are not a database, so opening it must fail.
  const QByteArray garbage = "not a database at all\n";
  {
    QFile f(dir.filePath(QStringLiteral("users.db")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(garbage);
  }
  // count.js adds one to a stored counter and prints it. Seeing "runs 1" and then "runs 2" after a
  // reload shows the storage was kept in memory across the reload.
  script(QStringLiteral("count.js"),
         "storage.set('runs', (storage.get('runs') || 0) + 1);\nprint('runs ' + storage.get('runs'));\n");
  openAndStart();
  // Waits for a second line containing "Scripts:", not just the first, before checking the notice
  // and count.js's output.
  ASSERT_TRUE(lineShows(QStringLiteral("Scripts:"), 2));
  const QStringList said = linesWith(QStringLiteral("lasts until the program closes"));
  ASSERT_EQ(said.size(), 1) << w->RTBc->toPlainText().toStdString();
  EXPECT_TRUE(said.first().contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("users.db")))))
      << said.first().toStdString();
  EXPECT_EQ(linesWith(QStringLiteral("count.js")), QStringList{"count.js: runs 1"});
  // Kept in memory across a reload, and the file left as it was.
  QTest::mouseClick(w->lblscripts, Qt::LeftButton);
  ASSERT_TRUE(lineShows(QStringLiteral("Scripts reloaded")));
  // last() is used because the "runs 1" line from the first load is still in the view.
  EXPECT_EQ(linesWith(QStringLiteral("count.js")).last(), "count.js: runs 2");
  // The notice about storage lasting until the program closes is not repeated on reload.
  EXPECT_EQ(linesWith(QStringLiteral("lasts until the program closes")).size(), 1);
  QFile f(dir.filePath(QStringLiteral("users.db")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file still holds exactly the bytes written before the run.
  EXPECT_EQ(f.readAll(), garbage);
}

TEST_F(ScriptsOnline, ReloadKeepsEveryBotConnectedAndRunsTheNewScript) {
  // Version v1 of the handler is in place before the bots log on.
  script(QStringLiteral("echo.js"),
         "on('talk', function (bot, user, text) { print('v1 ' + bot.name + ' ' + text); });\n");
  logOnBoth();
  server.userTalks(kChannel, "Talker", "before");
  // Each handler call prints with its own bot's name, so each bot's history gets its own line.
  ASSERT_TRUE(waitUntil([&] { return historyHas(w->Bots[2], QStringLiteral("v1 Sable before")); }));
  EXPECT_TRUE(historyHas(w->Bots[1], QStringLiteral("v1 Rowan before")));

  // The same file name is rewritten with v2 and then reloaded while both bots stay online.
  script(QStringLiteral("echo.js"),
         "on('talk', function (bot, user, text) { print('v2 ' + bot.name + ' ' + text); });\n");
  QTest::mouseClick(w->lblscripts, Qt::LeftButton);
  ASSERT_TRUE(lineShows(QStringLiteral("Scripts reloaded")));
  EXPECT_EQ(linesWith(QStringLiteral("Scripts reloaded")),
            QStringList{"Scripts reloaded: 1 loaded from " + QDir::toNativeSeparators(scriptsFolder()) + "."});
  server.userTalks(kChannel, "Talker", "after");
  ASSERT_TRUE(waitUntil([&] {
    return historyHas(w->Bots[1], QStringLiteral("v2 Rowan after")) &&
           historyHas(w->Bots[2], QStringLiteral("v2 Sable after"));
  }));
  // No v1 line after the reload means the old handler was removed, not kept beside the new one.
  EXPECT_FALSE(historyHas(w->Bots[1], QStringLiteral("v1 Rowan after"))) << "the old handler went";
  EXPECT_FALSE(disconnectedOnce());
  // Checks connection state at the connection level as well as through the bot data.
  for (qint16 n = 1; n <= 2; ++n) EXPECT_TRUE(conn(n).Connected()) << n;
}

TEST_F(ScriptsOnline, ARunawayHandlerOfOneBotIsStoppedWhileTheOtherBotsChatArrives) {
  // loop.js spins forever only for Rowan; echo.js prints only for Sable, so Sable's lines must
  // keep arriving while Rowan's handler is stopped.
  script(QStringLiteral("loop.js"),
         "on('talk', function (bot, user, text) {\n  if (bot.name === 'Rowan') for (;;) {}\n});\n");
  script(QStringLiteral("echo.js"),
         "on('talk', function (bot, user, text) { if (bot.name === 'Sable') print('heard ' + text); });\n");
  logOnBoth();
  // Shows bot 2, so the view holds Sable's lines and echoes, while bot 1's lines go to its
  // history.
  w->mnucb1_Click(2);
  constexpr int kLines = 20;
  QElapsedTimer took;
  took.start();
  // Twenty lines are sent back to back, and each one triggers Rowan's runaway handler.
  for (int i = 1; i <= kLines; ++i) server.userTalks(kChannel, "Talker", "line " + QByteArray::number(i));
  ASSERT_TRUE(waitUntil(
      [&] {
        // Done once the last echo is shown and bot 1's history holds a loop.js line.
        return viewLines().contains(QStringLiteral("echo.js: heard line %1").arg(kLines)) &&
               historyHas(w->Bots[1], QStringLiteral("loop.js"));
      },
      20000))
      << "bot 2:\n"
      << historyText(w->Bots[2]).toStdString() << "bot 1:\n"
      << historyText(w->Bots[1]).toStdString();
  // Records the elapsed milliseconds as a test property in the report; nothing is asserted on it.
  RecordProperty("runaway_and_lines_ms", int(took.elapsed()));

  // Every line of bot 2, and what its script made of each, in its view.
  const QStringList lines = viewLines();
  // Each line and each echo must appear exactly once, with none lost or doubled.
  for (int i = 1; i <= kLines; ++i) {
    EXPECT_EQ(lines.count(QStringLiteral("Talker: line %1").arg(i)), 1) << i;
    EXPECT_EQ(lines.count(QStringLiteral("echo.js: heard line %1").arg(i)), 1) << i;
  }
  // Bot 1's view says its script was stopped, once.
  QStringList stopped;
  for (const ChatLine& entry : w->Bots[1].history())
    for (const ChatRun& run : entry)
      if (run.text.contains(u"loop.js")) stopped.append(run.text);
  // One stop message, even though all twenty lines reached Rowan's handler.
  ASSERT_EQ(stopped.size(), 1) << stopped.join(u'|').toStdString();
  // The stop message is expected to name 250 ms.
  EXPECT_TRUE(stopped.first().contains(u"250 ms")) << stopped.first().toStdString();
  EXPECT_FALSE(historyHas(w->Bots[2], QStringLiteral("loop.js"))) << "not bot 2's";
  // Shown on screen all the same, naming its bot: the stop slowed every bot.
  const QStringList shownStop = linesWith(QStringLiteral("loop.js"));
  // The stop is shown in the view even though bot 1 is not being shown, prefixed "Bot 1: loop.js".
  ASSERT_EQ(shownStop.size(), 1) << viewLines().join(u'\n').toStdString();
  EXPECT_TRUE(shownStop.first().contains(QStringLiteral("Bot 1: loop.js"))) << shownStop.first().toStdString();
  // Bot 1 still recorded every line of Talker, each ending with CR LF.
  for (int i = 1; i <= kLines; ++i)
    EXPECT_TRUE(historyText(w->Bots[1]).contains(QStringLiteral("Talker: line %1\r\n").arg(i)))
        << "bot 1's lines too: " << i;
  EXPECT_FALSE(disconnectedOnce());
}

TEST_F(ScriptsOnline, PrintedServerTextCannotInjectMarkupOrLines) {
  // Pairs a script body with the prefix its output line is expected to start with.
  struct Case {
    const char* name;
    QByteArray script;
    QString prefix;  // the line's start, after the time
  };
  const Case cases[] = {
      {"print", "on('talk', function (bot, user, text) { print(user.name, 'said', text); });\n",
       "said.js: Talker said "},
      {"exception", "on('talk', function (bot, user, text) { throw new Error(text); });\n", "thrown.js:1: "},
  };
  script(QStringLiteral("said.js"), cases[0].script);
  script(QStringLiteral("thrown.js"), cases[1].script);
  logOnBoth();
  // Talker's text holds HTML tags and an entity, then a CR LF followed by text shaped like a
  // time-stamped line from Sable, then a byte sequence before "reversed".
  const QByteArray hostile = "<b>bold</b> &amp; <i>it</i>\r\n[13:05:09] Sable: fake \xE2\x80\xAEreversed";
  // Expected on screen: the markup as literal text, the CR LF shown as U+21B5, and nothing between
  // "fake " and "reversed".
  const QString shown = QStringLiteral("<b>bold</b> &amp; <i>it</i>\u21B5[13:05:09] Sable: fake reversed");
  server.userTalks(kChannel, "Talker", hostile);
  ASSERT_TRUE(waitUntil([&] { return linesWith(QStringLiteral("thrown.js")).size() == 1; }))
      << w->RTBc->toPlainText().toStdString();

  // No shown line may start with the faked text, so the CR LF did not start a new line.
  for (const QString& line : viewLines())
    EXPECT_FALSE(line.startsWith(QStringLiteral("[13:05:09] Sable: fake"))) << "no line of its own";
  for (const Case& c : cases) {
    const QStringList lines = linesWith(c.prefix);
    ASSERT_EQ(lines.size(), 1) << c.name << "\n" << w->RTBc->toPlainText().toStdString();
    EXPECT_TRUE(lines.first().startsWith(c.prefix)) << c.name;
    EXPECT_TRUE(lines.first().contains(shown)) << c.name << ": " << lines.first().toStdString();
    // Neither output line may contain a U+202E character.
    EXPECT_FALSE(lines.first().contains(QChar(0x202E))) << c.name;
  }
  // Nothing became markup: no bold, no italics, anywhere in the view.
  for (QTextBlock block = w->RTBc->document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      EXPECT_LE(format.fontWeight(), int(QFont::Normal)) << it.fragment().text().toStdString();
      EXPECT_FALSE(format.fontItalic()) << it.fragment().text().toStdString();
    }
}

TEST_F(ScriptsInWindow, ABotMadeAfterTheScriptsStartedIsSeenByThem) {
  script(QStringLiteral("heard.js"),
         "on('talk', function (bot, user, text) { print(bot.name + ' heard ' + text); });\n");
  openAndStart();
  // The host exists before the second bot does, because heard.js was loaded at start.
  ASSERT_NE(w->scripts().host(), nullptr);
  ASSERT_TRUE(lineShows(QStringLiteral("Scripts:")));
  // Clicking the new-bot label adds bot 2 after the scripts are already running.
  QTest::mouseClick(w->lblnb, Qt::LeftButton);
  ASSERT_EQ(w->BotCount, 2);
  // Signals are emitted straight from bot 2's connection, with no server involved; the script must
  // see the new bot under the name Nyx.
  emit conn(2).LoggedOnAs("Nyx", "Nyx", "RATS 0 0 0");
  emit conn(2).UserTalk("Bob", 0, "hi", 0, false);
  ASSERT_TRUE(waitUntil([&] { return historyHas(w->Bots[2], QStringLiteral("Nyx heard hi")); }));
  EXPECT_TRUE(historyHas(w->Bots[2], QStringLiteral("heard.js: "))) << "a line of bot 2";
  EXPECT_TRUE(historyHas(w->Bots[2], QStringLiteral("Nyx heard hi")));
  // The line belongs only to bot 2, not to the bot that was shown first.
  EXPECT_FALSE(historyHas(w->Bots[1], QStringLiteral("heard hi")));
}

TEST_F(ScriptsInWindow, ScriptCommandsRunThroughTheKeeperWhileItRuns) {
  // Registers a 'roll' command that answers with "rolled" followed by its arguments.
  script(QStringLiteral("roll.js"),
         "commands.add('roll', 0, function (bot, user, args) { return 'rolled ' + args; });\n");
  // Turns on the keeper for bot 1 only; that bot needs no server section here.
  writeIni("[1]\nProduct=RATS\nKeeper=True\n");
  openAndStart();
  ASSERT_NE(w->scripts().host(), nullptr);
  ASSERT_TRUE(lineShows(QStringLiteral("Scripts:")));
  // Configured after the scripts are loaded, in the same order Connect would use.
  w->keepers().configure(1);  // as Connect starts it, after the scripts
  ASSERT_TRUE(waitUntil([&] { return w->keepers().keeperOf(1) != nullptr; }, 30000));
  // Puts the line in the send box and presses Return, as a user would.
  const auto type = [&](const QString& line) {
    w->txtsend->setText(line);
    QTest::keyClick(w->txtsend, Qt::Key_Return);
  };
  type(QStringLiteral(".roll 6"));
  ASSERT_TRUE(lineShows(QStringLiteral("rolled 6")));
  // Exactly one answer, so the command did not run twice.
  EXPECT_EQ(linesWith(QStringLiteral("rolled 6")).size(), 1) << w->RTBc->toPlainText().toStdString();

  // The keeper turned off in Options: the command goes with it.
  w->openOptionsDialog(1);
  optionsfrm* dlg = w->optionsDialog();
  ASSERT_NE(dlg, nullptr);
  // Unchecking the keeper and pressing OK removes bot 1's keeper at once, as the next line
  // asserts.
  dlg->findChild<QCheckBox*>(QStringLiteral("chkkeeper"))->setChecked(false);
  QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdok")), Qt::LeftButton);
  ASSERT_EQ(w->keepers().keeperOf(1), nullptr);
  type(QStringLiteral(".roll 7"));
  // There is nothing to wait for, so the event loop runs for 300 ms before checking that no answer
  // appeared.
  runEventLoopFor(300);
  EXPECT_TRUE(linesWith(QStringLiteral("rolled 7")).isEmpty());
}

}  // namespace
