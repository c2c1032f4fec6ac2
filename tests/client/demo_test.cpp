// SPDX-License-Identifier: GPL-3.0-or-later
// The demo mode as ./run --demo starts it, on the offscreen platform: two bots
// on the simulated servers inside the program, in a busy channel.

#include "client/bot_scripts.h"
#include "client_fixture.h"
#include "demo/demo_session.h"
#include "kit/wait.h"
#include "settings/config_location.h"
#include "tools/profilefrm.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

using namespace dravel;

namespace {

bool historyHas(const BotData& bot, const QString& text) {
  for (const ChatLine& entry : bot.history())
    for (const ChatRun& run : entry)
      if (run.text.contains(text)) return true;
  return false;
}

TEST(Demo, TwoBotsInABusyChannelOnATemporaryConfigIni) {
  DemoSession demo;
  Mainfrm& w = demo.window();
  w.show();
  EXPECT_NE(QFileInfo(demo.configFile()).absolutePath(), QFileInfo(ConfigFilePath()).absolutePath())
      << "never the user's Config.ini";
  ASSERT_TRUE(waitUntil([&] { return demo.ready(); }, 20000));
  EXPECT_EQ(w.BotCount, 2);
  for (qint16 n = 1; n <= 2; ++n) {
    EXPECT_EQ(w.Bots[n].channel, QLatin1String(DemoSession::kChannel)) << n;
    EXPECT_TRUE(w.Bots[n].connected) << n;
  }
  EXPECT_GE(w.lstusers->count(), 8);
  EXPECT_TRUE(w.txtchan->text().startsWith(QLatin1String(DemoSession::kChannel)));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Rowan in Town Square - Dravel"));

  // The shown bot greets; the other bot hears it, and the channel goes on talking.
  ASSERT_TRUE(waitUntil([&] { return historyHas(w.Bots[2], QStringLiteral("hi Brisa, first time here!")); }, 10000));
  const qsizetype before = w.Bots[1].history().size();
  ASSERT_TRUE(waitUntil([&] { return w.Bots[1].history().size() > before + 4; }, 15000));

  // The first bot keeps the channel: an unwanted user is removed on sight, and
  // a regular has the keeper do something; each is a line of the keeping bot.
  ASSERT_TRUE(waitUntil([&] { return historyHas(w.Bots[1], QStringLiteral("Keeper (on sight): banned")); }, 15000));
  ASSERT_TRUE(waitUntil([&] { return historyHas(w.Bots[1], QStringLiteral("Keeper (Aldric): ")); }, 15000));
  EXPECT_FALSE(historyHas(w.Bots[2], QStringLiteral("Keeper"))) << "the other bot keeps nothing";

  // A user's profile comes back from the simulated server.
  w.txtsend->setText(QStringLiteral("/profile Brisa"));
  w.txtsend_Enter();
  ASSERT_TRUE(waitUntil([&] { return w.ProfileForm && w.ProfileForm->isVisible(); }, 10000));
  EXPECT_EQ(w.ProfileForm->location(), QStringLiteral("Northfield"));
  w.ProfileForm->close();
}

// ./run --demo --script examples/scripts/dice.js: the example runs for the
// demo's keeping bot, and the user's own scripts folder is never read.
TEST(Demo, RunsTheScriptsGivenAndNotTheUsersFolder) {
  const QString dice = QDir(QStringLiteral(QUORVANE_SOURCE_DIR)).filePath(QStringLiteral("examples/scripts/dice.js"));
  ASSERT_TRUE(QFileInfo::exists(dice)) << dice.toStdString();
  DemoSession demo({dice});
  Mainfrm& w = demo.window();
  w.show();
  EXPECT_NE(w.scriptsFolder(), BotScripts::defaultFolder()) << "never the user's scripts folder";
  ASSERT_TRUE(waitUntil([&] { return demo.ready(); }, 20000));
  ASSERT_TRUE(waitUntil([&] { return historyHas(w.Bots[1], QStringLiteral("Scripts: 1 loaded.")); }, 20000));
  w.txtsend->setText(QStringLiteral(".roll 2d6"));
  w.txtsend_Enter();
  EXPECT_TRUE(waitUntil([&] { return historyHas(w.Bots[1], QStringLiteral("Keeper: You rolled 2d6: ")); }))
      << "the keeper answers with the script";
}

}  // namespace
