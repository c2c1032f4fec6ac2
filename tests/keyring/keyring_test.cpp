// SPDX-License-Identifier: GPL-3.0-or-later
// Passwords in the desktop keyring against a real Secret Service: Options
// moves a password in, Connect reads it back, the console host reads the same
// entry, and unticking brings it back to Config.ini. With no keyring
// answering, one line says so and the password stays in Config.ini.

#include "keyring/secret_service.h"

#include "bot_config.h"
#include "client/mainfrm.h"
#include "config/optionsfrm.h"
#include "kit/fake_socket.h"
#include "kit/wait.h"
#include "settings/bot_settings.h"
#include "settings/ini_file.h"
#include "settings/password_keyring.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <deque>

namespace {

constexpr int kBoundMs = 20000;
const QString kPassword = QStringLiteral("s3cret p\u00e4ss");

// The chat client's window on fake sockets, on a settings file of its own.
struct Client {
  QTemporaryDir dir;
  QString ini = dir.filePath(QStringLiteral("Config.ini"));
  std::deque<kit::FakeNet> nets;
  std::unique_ptr<dravel::Mainfrm> w;

  explicit Client(const QByteArray& sections) {
    QFile file(ini);
    file.open(QIODevice::WriteOnly);
    file.write(sections);
    file.close();
    w = std::make_unique<dravel::Mainfrm>(ini, [this](QObject* parent) {
      nets.emplace_back();
      return new Quorvane(nets.back().factory(), parent);
    });
    w->setChatLogFolder(dir.filePath(QStringLiteral("logs")));
  }

  dravel::BotSettings saved(int bot) {
    dravel::INIFile file;
    file.FileName = ini;
    return dravel::LoadBotSettings(file, bot);
  }

  // Options for the bot: the keyring box set as asked, then OK.
  void keepInKeyring(qint16 bot, bool keep) {
    w->openOptionsDialog(bot);
    dravel::optionsfrm* options = w->optionsDialog();
    options->findChild<QCheckBox*>(QStringLiteral("chkkr"))->setChecked(keep);
    options->findChild<QPushButton*>(QStringLiteral("cmdok"))->click();
  }

  QString chat(qint16 bot) const {
    QString text;
    for (const dravel::ChatLine& line : w->Bots[bot].history())
      for (const dravel::ChatRun& run : line) text += run.text;
    return text;
  }
};

const QByteArray kBot1 = "[1]\nUsername=Wanderer\nPassword=" + kPassword.toUtf8() +
                         "\nServer=127.0.0.1:1\nProduct=RATS\nBNLS Server=127.0.0.1:2\nLocal Hashing=False\n";

// Defined first: if the whole program runs in one process, nothing has talked
// to a bus yet when this one points the process at a bus that is not there.
TEST(NoKeyring, OneLineSaysSoAndThePasswordStaysInConfigIni) {
  QTemporaryDir nowhere;
  SecretService::useBus("unix:path=" + nowhere.filePath(QStringLiteral("no-bus")).toUtf8());
  Client c(kBot1 + "[2]\nUsername=Keeper\nPassword in Keyring=True\nServer=127.0.0.1:1\nProduct=RATS\n");

  c.keepInKeyring(1, true);
  ASSERT_TRUE(waitUntil([&] { return c.chat(1).contains(QStringLiteral("did not take")); }, kBoundMs))
      << c.chat(1).toStdString();
  EXPECT_EQ(c.chat(1).count(QStringLiteral("desktop keyring")), 1) << "one line: " << c.chat(1).toStdString();
  EXPECT_TRUE(c.chat(1).contains(QStringLiteral("it stays in ") + c.ini)) << c.chat(1).toStdString();
  EXPECT_EQ(c.saved(1).Password, kPassword);
  EXPECT_TRUE(c.saved(1).PasswordInKeyring) << "it moves at the next OK";

  // Connect uses the password where it is.
  c.w->connectBot(1);
  ASSERT_TRUE(waitUntil([&] { return c.nets[0].bnls().connects == 1; }, kBoundMs));
  EXPECT_EQ(c.w->conn[0]->Password(), kPassword.toUtf8());

  // A bot whose password only the keyring holds says why it does not connect,
  // and so does the console host.
  c.w->lblnb_Click();
  c.w->connectBot(2);
  ASSERT_TRUE(waitUntil([&] { return c.chat(2).contains(QStringLiteral("Could not read")); }, kBoundMs));
  EXPECT_TRUE(c.chat(2).contains(QStringLiteral("not connected"))) << c.chat(2).toStdString();
  EXPECT_EQ(c.nets[1].bnls().connects, 0);
  const cli::BotConfig config = cli::withKeyringPassword(cli::readBotConfig(c.ini, 2), c.ini, 2);
  EXPECT_TRUE(config.error.startsWith("bot 2 keeps its password in the desktop keyring")) << config.error.constData();
}

TEST(Keyring, APasswordMovesInIsReadOnConnectAndByTheConsoleHostAndComesBack) {
  SecretService keyring;
  ASSERT_TRUE(keyring.start()) << keyring.error().constData();
  Client c(kBot1);
  const QString entry = dravel::keyringEntry(c.ini, 1);

  c.keepInKeyring(1, true);
  ASSERT_TRUE(waitUntil([&] { return c.saved(1).Password.isEmpty(); }, kBoundMs)) << c.chat(1).toStdString();
  EXPECT_TRUE(c.saved(1).PasswordInKeyring);
  EXPECT_TRUE(c.chat(1).contains(QStringLiteral("Bot 1's password is kept in the desktop keyring.")));
  const dravel::KeyringAnswer held = dravel::readKeyringPasswordAndWait(entry);
  ASSERT_TRUE(held.ok) << held.error.toStdString();
  EXPECT_EQ(held.password, kPassword);

  // Connect reads it back from the keyring into the component.
  c.w->connectBot(1);
  ASSERT_TRUE(waitUntil([&] { return c.nets[0].bnls().connects == 1; }, kBoundMs)) << c.chat(1).toStdString();
  EXPECT_EQ(c.w->conn[0]->Password(), kPassword.toUtf8());

  // The console host reads the same entry for the same file and bot; a
  // password on its command line would win without asking the keyring.
  const cli::BotConfig config = cli::withKeyringPassword(cli::readBotConfig(c.ini, 1), c.ini, 1);
  EXPECT_EQ(config.error, "");
  EXPECT_EQ(config.settings.Password, kPassword.toUtf8());

  // Unticked: the password comes back into Config.ini and leaves the keyring.
  c.keepInKeyring(1, false);
  ASSERT_TRUE(waitUntil([&] { return c.saved(1).Password == kPassword; }, kBoundMs)) << c.chat(1).toStdString();
  EXPECT_FALSE(c.saved(1).PasswordInKeyring);
  EXPECT_TRUE(waitUntil([&] { return dravel::readKeyringPasswordAndWait(entry).missing; }, kBoundMs));
}

}  // namespace
