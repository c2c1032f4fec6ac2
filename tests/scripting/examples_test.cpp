// SPDX-License-Identifier: GPL-3.0-or-later
// The example scripts users copy, run as they ship, against the simulated
// servers through real components: the commands answer, "seen" survives a
// restart, the relay relays, the greeting knows the product.

#include "scripted_bots.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

using namespace scripting_test;

namespace {

// QUORVANE_SOURCE_DIR points into the source tree, so the tests run the scripts exactly as they
// ship, not copies.
QString example(const QString& name) {
  return QDir(QStringLiteral(QUORVANE_SOURCE_DIR)).filePath(QStringLiteral("examples/scripts/") + name);
}

QByteArray exampleSource(const QString& name) {
  QFile file(example(name));
  // EXPECT rather than ASSERT: a missing file fails the test, and the caller goes on with empty
  // text.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return file.readAll();
}

TEST(Examples, DiceAnswersAnyoneInTheChannelAndByWhisper) {
  ScriptedBots bots(true);
  bots.addBot(1, "Warden", "Keep", true);
  bots.load({example("dice.js")});
  ASSERT_TRUE(bots.problems().isEmpty()) << bots.problems().join('\n').toStdString();
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Stranger")));

  bots.server.userTalks("Keep", "Stranger", ".roll 3d20");
  // Two lines are the bot's /join and the roll answer.
  ASSERT_TRUE(waitUntil([&] { return bots.said().size() >= 2; })) << bots.said().join('\n').toStdString();
  const QRegularExpression rolled(QStringLiteral("^Stranger rolled 3d20: (\\d+) (\\d+) (\\d+) \\(total (\\d+)\\)$"));
  const QRegularExpressionMatch match = rolled.match(QString::fromUtf8(bots.said().last()));
  ASSERT_TRUE(match.hasMatch()) << bots.said().last().toStdString();
  int total = 0;
  for (int i = 1; i <= 3; ++i) {
    const int die = match.captured(i).toInt();
    EXPECT_TRUE(die >= 1 && die <= 20) << die;
    total += die;
  }
  // The stated total must equal the sum of the three dice, each checked to be within 1 to 20.
  EXPECT_EQ(match.captured(4).toInt(), total);

  ASSERT_TRUE(bots.server.userWhispers("Stranger", "Warden", ".roll nonsense"));
  // A whisper with a malformed roll gets the usage text back by whisper.
  EXPECT_TRUE(bots.sends("/w Stranger Usage: roll [COUNT]d[SIDES], as roll 2d6"));
}

TEST(Examples, SeenRemembersAcrossARestartOfHostAndEngine) {
  ScriptedBots bots(true);
  QString error;
  // Asker gets rank 10, at least the rank 1 that seen needs. Stranger below stays at rank 0.
  ASSERT_TRUE(bots.store->PutEntry({"Asker", 10, false, false, {}, "test", 1}, &error));
  bots.addBot(1, "Warden", "Keep", true);
  bots.load({example("seen.js")});
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Wanderer")));
  bots.server.userTalks("Keep", "Wanderer", "hello all");
  ASSERT_TRUE(bots.server.userLeaves("Keep", "Wanderer"));
  // The leave reaches the bot, and its script writes it down.
  ASSERT_TRUE(waitUntil([&] {
    QString value, error;
    bool found = false;
    // The stored key is lowercased ("seen:wanderer"), and the polling ends once the value records
    // the leave.
    return bots.store->GetValue("seen.js", "seen:wanderer", &value, &found, &error) && value.contains("leaving");
  }));

  // A new program: a new store, keeper, host and engine on the same file.
  bots.bots.clear();
  bots.host.reset();
  bots.store.reset();
  // The server must see the old Warden gone before bot 2 logs on under the same name.
  ASSERT_TRUE(waitUntil([&] { return !bots.server.isInChannel("Keep", "Warden"); }));
  // openStore reopens the same database file, so the new engine finds what the old one wrote.
  bots.openStore();
  bots.startHost();
  bots.addBot(2, "Warden", "Keep", true);
  bots.load({example("seen.js")});
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Asker")));
  ASSERT_TRUE(bots.server.userWhispers("Asker", "Warden", ".seen wanderer"));
  ASSERT_TRUE(waitUntil([&] { return bots.said().last().startsWith("/w Asker "); }))
      << bots.said().join('\n').toStdString();
  EXPECT_TRUE(bots.said().last().startsWith("/w Asker Wanderer was last seen leaving Keep, "))
      << bots.said().last().toStdString();

  // Strangers (rank 0) are not answered: seen needs rank 1.
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Stranger")));
  const qsizetype before = bots.said().size();
  bots.server.userTalks("Keep", "Stranger", ".seen Wanderer");
  ASSERT_TRUE(bots.server.userWhispers("Asker", "Warden", ".seen nobody"));
  // Waiting for Asker's answer also gives Stranger's earlier request time to be answered if it
  // ever would be.
  ASSERT_TRUE(bots.sends("/w Asker I have not seen nobody."));
  // Exactly one new line, Asker's answer, shows that Stranger got none.
  EXPECT_EQ(bots.said().size(), before + 1) << bots.said().join('\n').toStdString();
}

TEST(Examples, RelayWhispersToTheOwnerNamedAtTheTop) {
  ScriptedBots bots;
  bots.addBot(1, "Warden", "Keep");
  QByteArray source = exampleSource("relay.js");
  // The placeholder must be in the shipped source, or the replace would silently leave the owner
  // unset.
  ASSERT_TRUE(source.contains("'MyAccount'"));
  source.replace("'MyAccount'", "'Boss'");
  bots.load({bots.write("relay.js", source)});
  ASSERT_TRUE(bots.server.userWhispers("Friend", "Warden", "is the boss around?"));
  EXPECT_TRUE(bots.sends("/w Boss Friend whispered: is the boss around?")) << bots.said().join('\n').toStdString();
  // The owner's own whispers are not sent back.
  ASSERT_TRUE(bots.server.userWhispers("boss", "Warden", "yes"));
  ASSERT_TRUE(bots.server.userWhispers("Friend", "Warden", "thanks"));
  // Waiting for the relay of "thanks", sent after "yes", means "yes" has already been handled when
  // the check below runs.
  ASSERT_TRUE(bots.sends("/w Boss Friend whispered: thanks"));
  for (const QByteArray& line : bots.said()) EXPECT_FALSE(line.contains("boss whispered")) << line.toStdString();
}

TEST(Examples, GreetingByProduct) {
  ScriptedBots bots;
  bots.addBot(1, "Warden", "Keep");
  bots.load({example("greet_by_product.js")});
  // The greeting depends on the product in the statstring. "XXXX" matches none, so Odd gets the
  // plain welcome.
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Zealot", "RATS 0 0 0 0 0 0 0 0 RATS")));
  ASSERT_TRUE(bots.sends("Welcome, Zealot! En taro Adun."));
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Peon", "3RAW 1R3W 0 0")));
  ASSERT_TRUE(bots.sends("Welcome, Peon! For the Horde... or the Alliance."));
  ASSERT_TRUE(bots.server.userJoins("Keep", visitor("Odd", "XXXX")));
  ASSERT_TRUE(bots.sends("Welcome, Odd!"));
}

}  // namespace
