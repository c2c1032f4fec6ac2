// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-cli keeping a channel: the --keeper, --trigger and --greet options,
// and the program against the simulated servers (the bot a full channel
// operator there): a shitlisted user removed on join, a ranked user's
// whispered kick obeyed and a stranger's ignored, and the database's entries
// still there when the program starts again. Real time: the send queue paces
// the removals, so each run takes a few seconds.

#include "cli_options.h"
#include "keeper_run.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace simulation;

namespace {

// Runs only the option parser, with no process: the defaults, one full set of keeper options, and
// then each refused combination with its exact message.
TEST(CliOptions, Keeper) {
  // With no arguments there is no keeper file and the send queue is off.
  const cli::ParsedOptions none = cli::parseOptions({});
  EXPECT_EQ(none.options.keeper.file, "");
  EXPECT_FALSE(none.options.sendQueue);

  // Mixes the two spellings, "--greet=VALUE" and "--greet VALUE", and writes the clan ranks with
  // both a space and "=" and in lower case.
  const cli::ParsedOptions all =
      cli::parseOptions({"--keeper", "users.db", "--trigger", "!!", "--greet=Welcome, %user!", "--clan-ranks",
                         "Chieftain 90, shaman=70"});
  ASSERT_EQ(all.error, "");
  EXPECT_EQ(all.options.keeper.file, "users.db");
  EXPECT_EQ(all.options.keeper.trigger, "!!");
  EXPECT_EQ(all.options.keeper.greet, "Welcome, %user!");
  // Ranks come back in a fixed form: capitalised names, each name and number joined by a space,
  // entries joined by ", ".
  EXPECT_EQ(keeper::FormatClanRanks(all.options.keeper.clanRanks), "Chieftain 90, Shaman 70");
  EXPECT_TRUE(cli::parseOptions({"--keeper=k.db"}).options.keeper.clanRanks.Empty());
  // The send queue is on here although --send-queue was never given: --keeper alone turns it on.
  EXPECT_TRUE(all.options.sendQueue) << "removals must not flood the server";
  // Without --trigger the trigger is ".", which the second run of the program test relies on.
  EXPECT_EQ(cli::parseOptions({"--keeper=k.db"}).options.keeper.trigger, ".");
  // --copy-users takes FROM and TO as two separate arguments; copyUsers tests true only when the
  // option was given.
  const cli::ParsedOptions copy = cli::parseOptions({"--copy-users", "users.db", "postgresql://k@h/db"});
  ASSERT_EQ(copy.error, "");
  ASSERT_TRUE(copy.options.copyUsers);
  EXPECT_EQ(copy.options.copyUsers->from, "users.db");
  EXPECT_EQ(copy.options.copyUsers->to, "postgresql://k@h/db");

  // Each row pairs arguments with the exact error. An empty "--keeper=" counts as a missing file.
  // The "=" form of --copy-users is refused because TO must follow as a separate argument.
  // --trigger, --greet and --clan-ranks each need --keeper. A trigger of 9 characters, one with a
  // space, or one starting with / is refused.
  const std::pair<QByteArrayList, QByteArray> mistakes[] = {
      {{"--keeper"}, "--keeper needs a file name or a postgresql:// address"},
      {{"--keeper="}, "--keeper needs a file name or a postgresql:// address"},
      {{"--copy-users", "a.db"}, "--copy-users needs FROM and TO (users databases: files or postgresql:// addresses)"},
      {{"--copy-users", "", "b.db"},
       "--copy-users needs FROM and TO (users databases: files or postgresql:// addresses)"},
      {{"--copy-users=a.db", "b.db"}, "--copy-users takes FROM TO"},
      {{"--trigger", "!"}, "--trigger needs --keeper FILE"},
      {{"--greet", "hi"}, "--greet needs --keeper FILE"},
      {{"--clan-ranks", "Peon 20"}, "--clan-ranks needs --keeper FILE"},
      {{"--keeper", "k.db", "--clan-ranks", "Warlord 90"},
       "--clan-ranks: \"Warlord\" is no clan rank (Initiate, Peon, Grunt, Shaman or Chieftain)"},
      {{"--keeper", "k.db", "--trigger="}, "--trigger needs 1 to 8 characters, no space and no leading /, not \"\""},
      {{"--keeper", "k.db", "--trigger", "/k"},
       "--trigger needs 1 to 8 characters, no space and no leading /, not \"/k\""},
      {{"--keeper", "k.db", "--trigger", "a b"},
       "--trigger needs 1 to 8 characters, no space and no leading /, not \"a b\""},
      {{"--keeper", "k.db", "--trigger", "123456789"},
       "--trigger needs 1 to 8 characters, no space and no leading /, not \"123456789\""},
  };
  // Prints the row's arguments so a failure names its case.
  for (const auto& [args, error] : mistakes)
    EXPECT_EQ(cli::parseOptions(args).error, error) << args.join(' ').toStdString();
}

TEST(CliProgram, KeepsItsChannelAgainstLoopbackServers) {
  QTemporaryDir dir;
  const QString file = dir.filePath("users.db");
  SimServer server;
  server.setChannelUsers(0);
  // Makes the bot's user an operator of the simulated channel, so its bans and kicks take effect.
  server.setOperator("Warden");
  server.setFloodQuota(true);
  // These three users are in Keep before the bot arrives.
  ASSERT_TRUE(server.userJoins("Keep", visitor("Trusty")));
  ASSERT_TRUE(server.userJoins("Keep", visitor("Victim")));
  ASSERT_TRUE(server.userJoins("Keep", visitor("Stranger")));

  {
    // Trigger "!" replaces the default "."; the greeting's %channel and %user are checked as
    // "Welcome to Keep, Newcomer".
    KeeperRun run(server, file, {"--trigger", "!", "--greet", "Welcome to %channel, %user"});
    // The trigger followed by a space is no command, so that line is said in the channel. "!dance"
    // is an unknown command. Console commands are credited to "owner" in the last tab field.
    run.cli.write("!shitadd pest* no pests here\n!add Trusty 70\n! not a command, said in the channel\n!dance\n");
    // Waits for the later command's line, then expects the earlier one to be there already.
    ASSERT_TRUE(run.prints("KeeperAction\trank 70 given\tTrusty\towner\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("KeeperAction\tadded to the shitlist\tpest*\towner\n")) << run.out.toStdString();

    ASSERT_TRUE(server.userJoins("Keep", visitor("PestOne")));
    // PestOne matches pest*; the reason shows in parentheses and the orderer field is empty
    // because nobody ordered it.
    ASSERT_TRUE(run.prints("KeeperAction\tbanned (no pests here)\tPestOne\t\n")) << run.out.toStdString();
    // The ban goes out through the paced send queue, so the user's departure is awaited on its
    // own.
    ASSERT_TRUE(waitUntil([&] { return !server.isInChannel("Keep", "PestOne"); }, 20000));
    EXPECT_TRUE(server.isBanned("Keep", "PestOne"));

    // Whispers are handled in the order they come: the stranger's first, ignored.
    ASSERT_TRUE(server.userWhispers("Stranger", "Warden", "!kick Victim out"));
    // Trusty holds rank 70 and the same whisper is obeyed; Stranger has no rank.
    ASSERT_TRUE(server.userWhispers("Trusty", "Warden", "!kick Victim out"));
    ASSERT_TRUE(run.prints("KeeperAction\tkicked (out)\tVictim\tTrusty\n")) << run.out.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !server.isInChannel("Keep", "Victim"); }, 20000));
    EXPECT_FALSE(run.out.contains("\tStranger\n")) << run.out.toStdString();

    ASSERT_TRUE(server.userJoins("Keep", visitor("Newcomer")));
    ASSERT_TRUE(run.prints("KeeperAction\tgreeted\tNewcomer\t\n")) << run.out.toStdString();
    EXPECT_EQ(run.finish(), 0) << run.err.toStdString();
    // Checked only after exit, so all output has been read.
    EXPECT_TRUE(run.out.contains("KeeperAnswer\tNo such command: dance. Type !help\n")) << run.out.toStdString();
  }
  // Collects every line the server logged, each expected to be marked said.
  QByteArrayList said;
  for (const SimServer::Line& line : server.lines()) {
    EXPECT_TRUE(line.said) << line.text.toStdString();
    said.append(line.text);
  }
  EXPECT_TRUE(said.contains("! not a command, said in the channel"));
  EXPECT_TRUE(said.contains("Welcome to Keep, Newcomer"));
  // No line names Stranger, and no trigger command reached the server; the one exception is the
  // non-command line.
  for (const QByteArray& line : said) {
    EXPECT_FALSE(line.contains("Stranger")) << line.toStdString();
    EXPECT_FALSE(line.startsWith("!") && line != "! not a command, said in the channel") << line.toStdString();
  }

  // Started again on the same file: the entries are there.
  {
    // No extra options, so the trigger is "." again; the pest* entry from the first run bans
    // PestTwo.
    KeeperRun run(server, file, {});
    run.cli.write(".find Trusty\n");
    ASSERT_TRUE(run.prints("KeeperAnswer\t")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Trusty")) << run.out.toStdString();
    ASSERT_TRUE(server.userJoins("Keep", visitor("PestTwo")));
    // Matches only the target and the empty orderer field, so the action text is not pinned.
    ASSERT_TRUE(run.prints("\tPestTwo\t\n")) << run.out.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !server.isInChannel("Keep", "PestTwo"); }, 20000));
    EXPECT_EQ(run.finish(), 0) << run.err.toStdString();
  }
  // Counts warnings over both runs.
  EXPECT_EQ(server.warnings(), 0);
}

// A database that cannot be read is named, left as it was, and the bot runs
// without its keeper: its lines go to the server as they are.
TEST(CliProgram, AnUnreadableUsersDatabaseLeavesTheBotWithoutItsKeeper) {
  QTemporaryDir dir;
  const QString file = dir.filePath("users.db");
  // 4096 identical bytes, which cannot be read as a users database.
  const QByteArray garbage(4096, '\x5A');
  {
    // The inner scope closes the file before the program opens it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(garbage);
  }
  SimServer server;
  server.setChannelUsers(0);
  server.setFloodQuota(true);
  KeeperRun run(server, file, {});
  // With no keeper, the default trigger means nothing, so ".help" goes out as a plain line
  // (checked last).
  run.cli.write(".help\n");
  EXPECT_EQ(run.finish(), 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(file.toLocal8Bit())) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("the bot runs without its keeper")) << run.err.toStdString();
  EXPECT_FALSE(run.out.contains("Keeper")) << run.out.toStdString();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The file is still byte for byte what was written.
  EXPECT_EQ(f.readAll(), garbage);
  ASSERT_FALSE(server.lines().isEmpty());
  EXPECT_EQ(server.lines().last().text, ".help");
}

}  // namespace
