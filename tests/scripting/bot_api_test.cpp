// SPDX-License-Identifier: GPL-3.0-or-later
// The API as scripts use it: what the bot sends for them, what events give
// them, their storage and their keeper commands.

#include "scripted_bots.h"

#include "scripting/chat_lines.h"

#include <gtest/gtest.h>

using namespace scripting_test;

namespace {

// chatLines splits at \n, \r\n, \r, U+2028, U+2029 and U+0085, drops lines that are empty or only
// spaces, and turns NUL, tab and BEL each into one space. So "nul", NUL, "tab", TAB, "bell", BEL
// becomes the single line "nul tab bell ", trailing space kept, and empty text gives no lines at
// all.
TEST(ChatLines, TextBecomesLinesWithoutBreaksOrControls) {
  const std::pair<QString, QStringList> cases[] = {
      {"hello", {"hello"}},
      {"one\ntwo\r\nthree\rfour", {"one", "two", "three", "four"}},
      {QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c" + QChar(0x85) + "d", {"a", "b", "c", "d"}},
      {"\n\n  \nonly\n", {"only"}},
      {QString("nul") + QChar(0) + "tab\tbell\x07", {"nul tab bell "}},
      {"", {}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(scripting::chatLines(text), lines) << text.toStdString();

  // maySay passes plain text and /me or /emote in any case. It refuses other slash commands, a
  // lone "/" and "/meow", which starts like /me but is another word. By this table, a line whose
  // "/" follows a space passes.
  const std::pair<const char*, bool> say[] = {
      {"hi", true},         {"/me waves", true}, {"/EMOTE waves", true}, {"/ban bob", false},
      {"/w bob hi", false}, {"/", false},        {" /ban bob", true},    {"/meow", false},
  };
  for (const auto& [line, may] : say) EXPECT_EQ(scripting::maySay(line), may) << line;
}

TEST(BotApi, WhatTheBotSendsForAScript) {
  ScriptedBots bots;
  // Warden is set as operator before it joins, so the kick and ban lines below are issued.
  bots.server.setOperator("Warden");
  bots.addBot(1, "Warden", "Keep");
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Pest")));
  // The user is named "Char*Acct"; the expected kick line addresses only "*Acct", the part from
  // the star on.
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Char*Acct")));
  bots.load({bots.write("send.js", R"(
    on('talk', (bot, user, text) => {
      if (text !== 'go') return;
      bot.say('first line\nsecond line');
      bot.say('/me waves');
      try { bot.say('fine\n/ban Pest'); } catch (e) { print(e.message); }
      bot.say('caf\u00e9 \u2603');
      bot.whisper(user.name, 'psst\r\n/ban Pest');
      try { bot.whisper('two words', 'x'); } catch (e) { print(e.message); }
      bot.kick('Char*Acct', 'line\nbreak');
      bot.ban('Pest', '');
      try { bot.command('/join Elsewhere\n/ban Pest'); } catch (e) { print(e.message); }
      bot.command('/unban Nobody');
      try { bot.say('x'.repeat(70000)); } catch (e) { print(e.message); }
      bot.say('last');
    });
  )")});
  bots.server.userTalks("Keep", "Pest", "go");
  // 'last' is the handler's final call, so once it is sent every earlier line has gone out too,
  // and the list below is complete.
  ASSERT_TRUE(bots.sends("last")) << bots.said().join('\n').toStdString();
  QByteArrayList said = bots.said();
  said.removeFirst();  // the bot's own /join
  // A two-line say becomes two lines. 'fine\n/ban Pest' is refused whole: not even "fine" is sent.
  // A whisper gets the "/w Pest" prefix on each of its lines, so "/ban Pest" goes out only as
  // whispered text. The kick reason's line break becomes a space, and an empty ban reason adds
  // nothing after the name.
  EXPECT_EQ(said,
            (QByteArrayList{"first line", "second line", "/me waves", "caf\xc3\xa9 \xe2\x98\x83", "/w Pest psst",
                            "/w Pest /ban Pest", "/kick *Acct line break", "/ban Pest", "/unban Nobody", "last"}));
  // Each refused call throws a message that the script's catch prints, in the order of the calls.
  EXPECT_EQ(bots.printed(), (QStringList{"bot.say cannot send server commands (\"/ban\"); use bot.command",
                                         "bot.whisper: \"two words\" is no user name",
                                         "bot.command takes one line: no line breaks, no control characters, "
                                         "not empty",
                                         "bot.say: a text has at most 65536 characters; not sent"}));
}

// A script in a loop cannot bury the send queue: a second's allowance leaves,
// the rest is refused with an error the script sees.
TEST(BotApi, LinesAScriptSendsAreBoundedPerSecond) {
  // No setOperator here: only the count of lines matters.
  ScriptedBots bots;
  bots.addBot(1, "Warden", "Keep");
  bots.load({bots.write("loud.js", R"(
    on('talk', (bot) => {
      let sent = 0;
      try { for (;;) { bot.say('x' + sent); sent++; } } catch (e) { print(sent, e.message); }
      try { bot.whisper('Someone', 'one more'); } catch (e) { print(e.message); }
    });
  )")});
  // One talk runs the handler once. Its endless say loop stops at the first refused call.
  bots.server.userTalks("Keep", "Visitor", "go");
  // The whisper after the loop is refused too, so say and whisper draw on the same allowance.
  ASSERT_TRUE(bots.prints("bot.whisper: more than 50 lines in a second; not sent"));
  // Calls 0 to 49 are accepted and the fifty-first throws, so the catch prints sent = 50.
  EXPECT_EQ(bots.printed().first(), "50 bot.say: more than 50 lines in a second; not sent");
  // "x49" is the last accepted line, so waiting for it means all fifty have gone out.
  ASSERT_TRUE(bots.sends("x49"));
  EXPECT_EQ(bots.said().size(), 51);  // the bot's own /join and the fifty
}

TEST(BotApi, EventsGiveTheBotTheUserAndTheText) {
  ScriptedBots bots;
  bots.load({bots.write("events.js", R"(
    const show = u => [u.name, u.product, u.flags, u.ping, u.description].join('|');
    on('loggedOn', (bot, name) => print('loggedOn', name, bot.name));
    on('join', (bot, user) => print('join', show(user), bot.users().map(u => u.name).join(',')));
    on('talk', (bot, user, text) => print('talk', show(user), text, bot.name, bot.channel, bot.isOperator));
    on('emote', (bot, user, text) => print('emote', user.name, text));
    on('whisper', (bot, user, text) => print('whisper', user.name, text));
    on('flags', (bot, user) => print('flags', user.name, user.flags));
    on('leave', (bot, user) => print('leave', show(user), bot.users().length));
    on('channel', (bot, name) => print('channel', name, bot.users().length));
    on('info', (bot, text) => print('info', text));
  )")});
  Quorvane& q = bots.addBot(1, "Warden", "Keep");
  // At logon the script prints four lines: loggedOn, the channel Keep, the tempOP info and
  // Warden's flags 2.
  ASSERT_TRUE(waitUntil([&] { return bots.printed().size() == 4; })) << bots.printed().join('\n').toStdString();
  // Flags 0x10 reach the script as 16. The statstring "RATS 0 ..." shows there as product STAR and
  // description "Starcraft (0 wins).", as the expected lines below show.
  ASSERT_TRUE(bots.server.userJoins("Keep", {"Zeal", 0x10, 42, "RATS 0 0 0 0 0 0 0 0 RATS"}));
  // Both byte forms of "café", Windows-1252 E9 here and UTF-8 C3 A9 next, reach the script as the
  // same text.
  bots.server.userTalks("Keep", "Zeal", "caf\xe9");                   // Windows-1252
  bots.server.userTalks("Keep", "Zeal", "caf\xc3\xa9\nsecond line");  // UTF-8, a line break kept
  ASSERT_TRUE(bots.server.userWhispers("Zeal", "Warden", "psst"));
  QByteArray type = "talk", message = "made up";
  q.SimulateEvent(0, type, message, "Zeal");  // not given to scripts
  ASSERT_TRUE(bots.server.userLeaves("Keep", "Zeal"));
  // The leave event prints a user count of 1: only Warden is left in Keep.
  ASSERT_TRUE(bots.prints("leave Zeal|STAR|16|42|Starcraft (0 wins). 1"));
  // A /join sent by the component itself still gives the script the channel event, then info and
  // flags as at logon.
  q.Send("/join Other");
  ASSERT_TRUE(bots.prints("channel Other 0"));
  // The lines after it come from the runner a moment later.
  ASSERT_TRUE(waitUntil([&] { return bots.printed().size() >= 12; })) << bots.printed().join('\n').toStdString();
  const QString zeal = "Zeal|STAR|16|42|Starcraft (0 wins).";
  EXPECT_EQ(
      bots.printed(),
      (QStringList{
          "loggedOn Warden Warden", "channel Keep 0", "info you are now tempOP for this channel", "flags Warden 2",
          "join " + zeal + " Warden,Zeal", "talk " + zeal + QString::fromUtf8(" café Warden Keep true"),
          "talk " + zeal + QString::fromUtf8(" café\nsecond line Warden Keep true"), "whisper Zeal psst",
          "leave " + zeal + " 1", "channel Other 0", "info you are now tempOP for this channel", "flags Warden 2"}));
  // No script raised an error at any step.
  EXPECT_TRUE(bots.problems().isEmpty()) << bots.problems().join('\n').toStdString();
}

// Each backend, memory and database, must give the same output.
TEST(BotApi, StorageKeepsJsonValuesPerScript) {
  for (const bool database : {false, true}) {
    ScriptedBots bots(database);
    bots.load({bots.write("a.js", R"(
      storage.set('value', {list: [1, 'two', null], text: 'caf\u00e9', nested: {yes: true}});
      storage.set('gone', 1);
      storage.remove('gone');
      storage.set('undefined removes', 1);
      storage.set('undefined removes', undefined);
      print(JSON.stringify(storage.get('value')), storage.get('gone'), storage.get('undefined removes'));
      try { storage.set('f', () => 1); } catch (e) { print(e.message); }
      try { storage.set('big', 'x'.repeat(70000)); } catch (e) { print(e.message); }
      try { storage.set('k'.repeat(300), 1); } catch (e) { print(e.message); }
    )"),
               bots.write("b.js", "print(storage.get('value'));\n")});
    // b.js prints undefined for 'value': each script sees only its own keys. Setting undefined
    // removes a key as remove does. A function, JSON longer than 65536 characters and a key longer
    // than 256 characters are each refused.
    EXPECT_EQ(bots.printed(),
              (QStringList{QString::fromUtf8(R"({"list":[1,"two",null],"text":"café","nested":{"yes":true}} )"
                                             "undefined undefined"),
                           "storage.set: a function cannot be kept",
                           "storage.set: a value has at most 65536 characters as JSON",
                           "storage.set: a key has at most 256 characters", "undefined"}))
        << database;
  }
}

// A script keeps at most 1 MiB and 10,000 keys; beyond, a set is refused with
// an error and what was kept stays. Changing a kept value counts only the change.
TEST(BotApi, StorageHasATotalPerScript) {
  for (const bool database : {false, true}) {
    ScriptedBots bots(database, 10000);  // a database write each, on a busy machine
    // load returns how many scripts loaded; both must load for the totals below to count.
    ASSERT_EQ(bots.load({bots.write("flood.js", R"(
      const big = 'x'.repeat(60000);
      let kept = 0;
      try { for (;;) { storage.set('k' + kept, big); kept++; } } catch (e) { print(kept, e.message); }
      storage.set('k0', 'small');
      storage.set('after', big);
      print(storage.get('k1').length, storage.get('k0'));
    )"),
                         bots.write("other.js", "storage.set('mine', 'x'.repeat(60000)); print('other kept');\n")}),
              2);
    // Values are 60,000 bytes each, so 17 fit under 1,048,576, while 18 × 60,000 = 1,080,000 does
    // not. Shrinking k0 to 'small' frees about 60,000 bytes, so 'after' then fits, and k1 keeps
    // its 60,000 characters. other.js still keeps its own 60,000 bytes, because each script has
    // its own total.
    EXPECT_EQ(bots.printed(), (QStringList{"17 storage.set: a script keeps at most 1048576 bytes of keys and values "
                                           "(UTF-8); this does not fit",
                                           "60000 small", "other kept"}))
        << database;
  }
  // Keys 0 to 9999 fill the 10,000-key limit, so the ten-thousand-first set throws.
  ScriptedBots bots(false, 10000);
  ASSERT_EQ(bots.load({bots.write("keys.js", R"(
    let kept = 0;
    try { for (;;) { storage.set(String(kept), 1); kept++; } } catch (e) { print(kept, e.message); }
    storage.set('0', 2);
    print(storage.get('0'));
  )")}),
            1);
  // Setting '0' again changes an existing key, so it passes at the key limit and reads back 2.
  EXPECT_EQ(bots.printed(),
            (QStringList{"10000 storage.set: a script keeps at most 10000 keys; remove some first", "2"}));
}

TEST(BotApi, ScriptCommandsFollowTheKeepersRankRules) {
  ScriptedBots bots(true);
  QString error;
  // Member is put in the keeper's store with rank 20, above the rank 10 that 'regulars' needs.
  // Stranger has no entry and counts as rank 0.
  ASSERT_TRUE(bots.store->PutEntry({"Member", 20, false, false, {}, "test", 1}, &error));
  bots.addBot(1, "Warden", "Keep", true);
  bots.load({bots.write("cmds.js", R"(
    commands.add('open', 0, (bot, user, args) => 'open for ' + user.name + ': ' + args);
    commands.add('Regulars', 10, (bot, user) => 'members only\nsecond line', 'for members');
    commands.add('quiet', 10, () => { bot.say('never'); });
    for (const name of ['kick', 'HELP', 'bad name', '']) {
      try { commands.add(name, 0, () => 'x'); } catch (e) { print(e.message); }
    }
    try { commands.add('rank', 101, () => 'x'); } catch (e) { print(e.message); }
  )"),
             bots.write("other.js", R"(
    try { commands.add('open', 0, () => 'mine'); } catch (e) { print(e.message); }
  )")});
  // The keeper's own names are checked without regard to case, so "HELP" is reported as "help".
  // The empty name and the name with a blank break the 1-to-32-character rule, rank 101 is outside
  // 0 to 100, and 'open' belongs to the first script that registered it, so other.js is refused.
  EXPECT_EQ(bots.printed(), (QStringList{"commands.add: \"kick\" is one of the keeper's own commands",
                                         "commands.add: \"help\" is one of the keeper's own commands",
                                         "commands.add: \"bad name\" is no command name (1 to 32 letters, "
                                         "digits, - or _)",
                                         "commands.add: \"\" is no command name (1 to 32 letters, digits, - or _)",
                                         "commands.add: the least rank is a whole number from 0 to 100",
                                         "commands.add: \"open\" is taken by cmds.js"}));
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Member")));
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Stranger")));
  bots.server.userTalks("Keep", "Stranger", ".regulars");  // not answered: rank 0
  bots.server.userTalks("Keep", "Stranger", ".open sesame");
  // 'Regulars' was registered with a capital, yet ".REGULARS" matches it: command names ignore
  // case.
  ASSERT_TRUE(bots.server.userWhispers("Member", "Warden", ".REGULARS"));
  // The help list gives the keeper's commands first, then the script commands sorted and
  // lowercased: open, quiet, regulars.
  ASSERT_TRUE(bots.server.userWhispers("Member", "Warden", ".help"));
  ASSERT_TRUE(bots.server.userWhispers("Member", "Warden", ".help regulars"));
  // The script's answers come from its runner, after the keeper's own.
  ASSERT_TRUE(waitUntil([&] { return bots.said().size() == 6; })) << bots.said().join('\n').toStdString();
  // The extra wait lets any late line arrive, such as an answer to Stranger's .regulars, so the
  // exact comparison below would catch it.
  runEventLoopFor(100);
  QByteArrayList said = bots.said();
  said.removeFirst();
  // A command said in the channel is answered in the channel without a prefix. Whispered ones are
  // answered by /w, one whisper per line of the answer.
  EXPECT_EQ(said,
            (QByteArrayList{
                "/w Member Commands: find, whoami, mail, members, motd, rules, help, open, quiet, regulars. Try help "
                "COMMAND.",
                "/w Member Usage: .regulars (rank 10): for members.", "open for Stranger: sesame",
                "/w Member members only", "/w Member second line"}));
  EXPECT_TRUE(bots.bots[1].adapter->OwnerLine(".quiet"));
  // A handler that throws answers nothing, and says why.
  EXPECT_TRUE(waitUntil([&] {
    return bots.problems().join('\n').contains("cmds.js:4: ReferenceError: bot is not defined");
  })) << bots.problems().join('\n').toStdString();
}

}  // namespace

namespace {

// Whether a server might read the line as a command: `/` after nothing but
// blanks (ASCII spaces and controls, no-break spaces).
bool readsAsCommand(const QByteArray& line) {
  // Example: " \xC2\xA0/ban" skips the space (1 byte) and the no-break space (2 bytes), stops at
  // offset 3 on '/', and reads as a command. An empty or all-blank line returns false.
  qsizetype at = 0;
  while (at < line.size()) {
    // Every byte at or below 0x20 counts as blank, tab and other controls included.
    if (quint8(line[at]) <= 0x20) {
      ++at;
    } else if (line.mid(at, 2) == "\xC2\xA0") {
      at += 2;
    } else {
      break;
    }
  }
  return at < line.size() && line[at] == '/';
}

// The echo script copied from a forum, and a command that answers with what
// it was given: whatever a stranger makes them say, however long and wherever
// it is cut, no line the bot sends for them is a server command.
TEST(BotApi, TextAStrangerMakesAScriptSayIsNeverACommand) {
  ScriptedBots bots(true);
  bots.addBot(1, "Warden", "Keep", true);
  bots.load({bots.write("echo.js", R"(
    on('talk', (b, u, t) => { if (t.startsWith('echo ')) b.say(t.slice(5)); });
    commands.add('repeat', 0, (b, u, args) => args);
  )")});
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Stranger")));
  int asked = 0;
  // The no-break space is given as its two UTF-8 bytes, as readsAsCommand expects.
  for (const QByteArray& blank : {QByteArray(" "), QByteArray("   "), QByteArray("\t"), QByteArray("\xC2\xA0")}) {
    // Lengths 155 to 161 move the blank and "/ban" one byte at a time through that range; 0 and
    // 150 are shorter cases.
    for (int letters : {0, 150, 155, 156, 157, 158, 159, 160, 161}) {
      // With 0 letters and a space, the text is " /ban Boss /designate Stranger", so echo's
      // slice(5) starts with a blank and then "/".
      const QByteArray text = QByteArray(letters, 'a') + blank + "/ban Boss" + blank + "/designate Stranger";
      bots.server.userTalks("Keep", "Stranger", "echo " + text);
      bots.server.userTalks("Keep", "Stranger", ".repeat " + text);
      // 4 blanks × 9 lengths × 2 requests make 72, so at least 36 echo lines must appear.
      asked += 2;
    }
  }
  bots.server.userTalks("Keep", "Stranger", "echo done");
  ASSERT_TRUE(bots.sends("done")) << bots.said().join('\n').toStdString();
  QByteArrayList said = bots.said();
  said.removeFirst();                 // the bot's own /join
  EXPECT_GE(said.size(), asked / 2);  // every echo; the keeper lets only a burst of commands through
  // Every line the bot sent for the script is checked, including any the keeper's burst limit let
  // through.
  for (const QByteArray& line : said) EXPECT_FALSE(readsAsCommand(line)) << line.toStdString();
}

}  // namespace
