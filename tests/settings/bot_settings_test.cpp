// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/bot_settings.h"
#include "settings/ini_file.h"
#include "kit/printers.h"
#include "kit/temp_ini.h"

#include <gtest/gtest.h>

using dravel::BotSettings;
using dravel::INIFile;

namespace {

INIFile iniAt(const QString& path) {
  INIFile ini;
  ini.FileName = path;
  return ini;
}

TEST(BotSettings, MissingSectionLoadsEmptyAndSaveWritesEveryKeyInOrder) {
  TempIni t;
  t.write("[1]\nServer=keep\n");
  INIFile ini = iniAt(t.path);
  const BotSettings loaded = dravel::LoadBotSettings(ini, 2);
  EXPECT_EQ(loaded, BotSettings{});
  EXPECT_EQ(ini.SectionName, QStringLiteral("2"));
  dravel::SaveBotSettings(ini, 2, loaded);
  EXPECT_EQ(
      t.read(),
      QByteArray("[1]\nServer=keep\n\n[2]\n"
                 "CD-Key=\nServer=\nProduct=\nPassword=\nUsername=\nHome Channel=\n"
                 "Realm=\nRealm Char=\nLoD CD-Key=\nAnti-Idle=\n"
                 "Connect to Realm=False\nDownload Ads=False\nDisplay timestamp=False\n"
                 "Enter/Leave notices=False\nReconnect on Disc=False\nWhisper Window=False\n"
                 "BNLS Server=\nLocal Hashing=True\nChat Logs=True\nKeeper=False\nTrigger=.\nGreet=\nClan Ranks=\n"
                 "Connect on Start=False\nProxy=\nPassword in Keyring=False\nAnnounce New Lines=False\n"
                 "Mark Unread on Friend Online=False\n"));
}

TEST(BotSettings, AnExistingSectionGetsOnlyTheChangedKeys) {
  TempIni t;
  // Spelled as hand or another program wrote it: a number for a switch, blanks, a
  // value in Windows-1252, keys in another case, no newer keys, no final line break.
  const QByteArray file = "[1]\r\nusername = caf\xE9 \r\nDisplay timestamp=-1\r\n; note\r\nOdd=key\r\nServer=old";
  t.write(file);
  INIFile ini = iniAt(t.path);
  BotSettings s = dravel::LoadBotSettings(ini, 1);
  EXPECT_EQ(s.Username, QStringLiteral("caf\u00e9"));
  ASSERT_TRUE(dravel::SaveBotSettings(ini, 1, s));
  EXPECT_EQ(t.read(), file) << "nothing changed, nothing written";

  s.Server = QStringLiteral("n\u00e9w");
  s.ChatLogs = false;
  ASSERT_TRUE(dravel::SaveBotSettings(ini, 1, s));
  EXPECT_EQ(t.read(), QByteArray("[1]\r\nusername = caf\xE9 \r\nDisplay timestamp=-1\r\n; note\r\nOdd=key\r\n"
                                 "Server=n\xE9w\r\nChat Logs=False\r\n"))
      << "the changed key in place, in the file's code page; a new key at the end of the section";
  EXPECT_EQ(dravel::LoadBotSettings(ini, 1), s);
}

TEST(BotSettings, AFailedSaveSaysWhy) {
  TempIni t;
  INIFile ini = iniAt(t.dir.filePath(QStringLiteral("gone/Config.ini")));
  QString why;
  EXPECT_FALSE(dravel::SaveBotSettings(ini, 1, BotSettings{}, &why));
  EXPECT_FALSE(why.isEmpty());
}

TEST(BotSettings, EveryFieldSurvivesSaveAndLoad) {
  TempIni t;
  INIFile ini = iniAt(t.path);
  BotSettings s;
  s.Username = QStringLiteral("Gr\u00fcn");
  s.Password = QStringLiteral("p=ss word");
  s.Server = QStringLiteral("useast.example");
  s.CDKey = QStringLiteral("1234567890123");
  s.Product = QStringLiteral("PX2D");
  s.HomeChannel = QStringLiteral("Op Test");
  s.Realm = QStringLiteral("USEast");
  s.AntiIdle = QStringLiteral("/me is here");
  s.LoDCDKey = QStringLiteral("ABCDEFGHIJKLMNOP");
  s.RealmChar = QStringLiteral("Sorc");
  s.ConnectToRealm = true;
  s.DisplayTimestamp = true;
  s.EnterLeaveNotices = true;
  s.ReconnectOnDisc = true;
  s.WhisperWindow = true;
  s.DownloadAds = true;
  s.BNLSServer = QStringLiteral("bnls.example");
  s.ChatLogs = false;
  s.Keeper = true;
  s.Trigger = QStringLiteral("!");
  s.Greet = QStringLiteral("Welcome, %user, to %channel.");
  s.ClanRanks = QStringLiteral("Chieftain 90, Shaman 70");
  s.ConnectOnStart = true;
  s.Proxy = QStringLiteral("socks5://me:p%40ss@127.0.0.1:1080");
  s.PasswordInKeyring = true;
  dravel::SaveBotSettings(ini, 3, s);
  EXPECT_EQ(dravel::LoadBotSettings(ini, 3), s);
  EXPECT_EQ(dravel::LoadBotSettings(ini, 4), BotSettings{});

  // Switches are independent: each one alone comes back alone.
  bool BotSettings::*const switches[] = {&BotSettings::ConnectToRealm,    &BotSettings::DisplayTimestamp,
                                         &BotSettings::EnterLeaveNotices, &BotSettings::ReconnectOnDisc,
                                         &BotSettings::WhisperWindow,     &BotSettings::DownloadAds,
                                         &BotSettings::ConnectOnStart,    &BotSettings::PasswordInKeyring};
  for (bool BotSettings::*const sw : switches) {
    BotSettings one;
    one.*sw = true;
    dravel::SaveBotSettings(ini, 5, one);
    EXPECT_EQ(dravel::LoadBotSettings(ini, 5), one);
  }
}

// On for a new bot and for a section written before the key existed; off only
// where the section says so.
TEST(BotSettings, LocalHashingIsOnUnlessTheSectionTurnsItOff) {
  TempIni t;
  t.write("[1]\nBNLS Server=bnls.example\n[2]\nLocal Hashing=False\n[3]\nLocal Hashing=0\n");
  INIFile ini = iniAt(t.path);
  EXPECT_TRUE(dravel::LoadBotSettings(ini, 1).LocalHashing);
  EXPECT_FALSE(dravel::LoadBotSettings(ini, 2).LocalHashing);
  EXPECT_FALSE(dravel::LoadBotSettings(ini, 3).LocalHashing);
  EXPECT_TRUE(dravel::LoadBotSettings(ini, 4).LocalHashing);

  BotSettings off;
  off.LocalHashing = false;
  dravel::SaveBotSettings(ini, 5, off);
  EXPECT_EQ(dravel::LoadBotSettings(ini, 5), off);
}

// The keeper is off unless a section turns it on; a trigger is never empty,
// since every line would then be a command.
TEST(BotSettings, KeeperKeysAndTheirDefaults) {
  TempIni t;
  t.write("[1]\nUsername=a\n[2]\nKeeper=True\nTrigger=\nGreet=Hi %user\n[3]\nTrigger= ! \n");
  INIFile ini = iniAt(t.path);
  struct Case {
    int section;
    bool keeper;
    const char* trigger;
    const char* greet;
  };
  const Case cases[] = {{1, false, ".", ""}, {2, true, ".", "Hi %user"}, {3, false, "!", ""}, {4, false, ".", ""}};
  for (const Case& c : cases) {
    const BotSettings s = dravel::LoadBotSettings(ini, c.section);
    EXPECT_EQ(s.Keeper, c.keeper) << c.section;
    EXPECT_EQ(s.Trigger, QLatin1String(c.trigger)) << c.section;
    EXPECT_EQ(s.Greet, QLatin1String(c.greet)) << c.section;
  }
}

TEST(BotSettings, BooleansReadInAnyCaseOrAsNumbers) {
  struct Case {
    const char* text;
    bool expected;
  };
  const Case cases[] = {{"True", true}, {"true", true}, {"TRUE", true},   {"-1", true},     {"1", true},
                        {" 1 ", true},  {"2.5", true},  {"False", false}, {"fAlSe", false}, {"0", false},
                        {"0.0", false}, {"", false},    {"yes", false},   {"nan", false},   {"inf", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(dravel::ParseIniBoolean(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
  }

  // Hand-edited values through the file, the key name in another case.
  TempIni t;
  t.write("[1]\nconnect to realm=-1\nDISPLAY TIMESTAMP=true\nEnter/Leave notices=0\n");
  INIFile ini = iniAt(t.path);
  const BotSettings s = dravel::LoadBotSettings(ini, 1);
  EXPECT_TRUE(s.ConnectToRealm);
  EXPECT_TRUE(s.DisplayTimestamp);
  EXPECT_FALSE(s.EnterLeaveNotices);
}

TEST(BotSettings, ProductIcon) {
  struct Case {
    const char* product;
    qint32 flags;
    qint16 icon;
  };
  const Case cases[] = {
      {"STAR", 0, 4},  {"STAR", 0x02, 12}, {"STAR", 0x03, 14}, {"STAR", 0x20, 13}, {"STAR", 0x22, 12},
      {"star", 0, 4},  {"", 0, 11},        {"SEXP", 0, 1},     {"SSHR", 0, 2},     {"W2BN", 0, 3},
      {"JSTR", 0, 5},  {"D2DV", 0, 6},     {"D2XP", 0, 7},     {"DRTL", 0, 8},     {"DSHR", 0, 9},
      {"CHAT", 0, 10}, {"WAR3", 0, 15},    {"RATS", 0, 11},    {"STARX", 0, 11},   {"W3XP", 0x10, 11},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dravel::ProductIcon(QByteArray(c.product), c.flags), c.icon) << c.product << " flags " << c.flags;
  }
}

}  // namespace
