// SPDX-License-Identifier: GPL-3.0-or-later
#include "bot_config.h"
#include "cli_options.h"
#include "connection_settings.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace cli;

namespace {

ParsedOptions parse(const QByteArray& line) {
  return parseOptions(line.isEmpty() ? QByteArrayList() : line.split(' '));
}

TEST(CliOptions, SettingsFromOptions) {
  const ParsedOptions p = parseOptions({"--server",
                                        "chat.example:6200",
                                        "--bnls=127.0.0.1:9",
                                        "--user",
                                        "bob",
                                        "--password",
                                        "pw=1",
                                        "--new-password",
                                        "pw2",
                                        "--product",
                                        "3RAW",
                                        "--cdkey",
                                        "K1",
                                        "--lodkey",
                                        "K2",
                                        "--channel",
                                        "Op Bob",
                                        "--realm",
                                        "Azure",
                                        "--character",
                                        "Zed",
                                        "--use-realm",
                                        "--bnls-bot-id",
                                        "id",
                                        "--bnls-bot-password=",
                                        "--debug",
                                        "--stay",
                                        "--local-hashing",
                                        "--proxy",
                                        "socks5://u:p@127.0.0.1:1080"});
  ASSERT_EQ(p.error, "");
  const ConnectionSettings s = withOverrides({}, p.options.settings);
  EXPECT_EQ(s.Server, "chat.example:6200");
  EXPECT_EQ(s.BNLSServer, "127.0.0.1:9");
  EXPECT_EQ(s.Username, "bob");
  EXPECT_EQ(s.Password, "pw=1");
  EXPECT_EQ(s.NewPassword, "pw2");
  EXPECT_EQ(s.Product, "3RAW");
  EXPECT_EQ(s.CDKey, "K1");
  EXPECT_EQ(s.LODKey, "K2");
  EXPECT_EQ(s.HomeChannel, "Op Bob");
  EXPECT_EQ(s.Realm, "Azure");
  EXPECT_EQ(s.Character, "Zed");
  EXPECT_TRUE(s.UseRealm);
  EXPECT_EQ(s.BNLSBotID, "id");
  EXPECT_EQ(s.BNLSBotPassword, "");
  EXPECT_TRUE(s.LocalHashing);
  EXPECT_EQ(s.Proxy, "socks5://u:p@127.0.0.1:1080");
  EXPECT_TRUE(p.options.debug);
  EXPECT_TRUE(p.options.stay);
  EXPECT_FALSE(p.options.help);
  EXPECT_FALSE(p.options.simulate);
}

TEST(CliOptions, DefaultsAndBytesKeptAsGiven) {
  const ParsedOptions p = parseOptions({"--user", QByteArray("b\xE9\x01", 3), "--password", ""});
  ASSERT_EQ(p.error, "");
  const ConnectionSettings s = withOverrides({}, p.options.settings);
  EXPECT_EQ(s.Username, QByteArray("b\xE9\x01", 3));
  EXPECT_EQ(s.BNLSBotID, "r1mhokwwu");
  EXPECT_EQ(s.BNLSBotPassword, "wq3nxe8v");
  EXPECT_EQ(s.BNLSServer, "");
  EXPECT_FALSE(s.UseRealm);
  EXPECT_FALSE(s.LocalHashing);
  EXPECT_FALSE(p.options.debug);
}

TEST(CliOptions, SimulateAndConfig) {
  struct Case {
    QByteArrayList args;
    QByteArray type, message, username;
  };
  const Case cases[] = {
      {{"--simulate", "talk", "hi there"}, "talk", "hi there", ""},
      {{"--simulate", "JOIN", "RATS 0 0 1", "bob"}, "JOIN", "RATS 0 0 1", "bob"},
      {{"--simulate", "talk", "--debug", "bob", "--debug"}, "talk", "--debug", "bob"},
      {{"--simulate", "info", "x", "--debug"}, "info", "x", ""},
  };
  for (const Case& c : cases) {
    const ParsedOptions p = parseOptions(c.args);
    ASSERT_EQ(p.error, "") << c.args.join(' ').toStdString();
    ASSERT_TRUE(p.options.simulate);
    EXPECT_EQ(p.options.simulate->type, c.type);
    EXPECT_EQ(p.options.simulate->message, c.message);
    EXPECT_EQ(p.options.simulate->username, c.username);
  }
  const ParsedOptions config = parse("--config Config.ini --bot 3");
  EXPECT_EQ(config.options.configFile, "Config.ini");
  EXPECT_EQ(config.options.bot, 3);
  EXPECT_TRUE(parse("-h").options.help);
  EXPECT_TRUE(parse("--help").options.help);
}

TEST(CliOptions, LogonTimeoutAndVersion) {
  EXPECT_EQ(parse("").options.logonTimeout, 60);
  EXPECT_EQ(parse("--logon-timeout 3").options.logonTimeout, 3);
  EXPECT_EQ(parse("--logon-timeout=0").options.logonTimeout, 0);
  EXPECT_TRUE(parse("--version").options.version);
  EXPECT_FALSE(parse("--debug").options.version);
}

TEST(CliOptions, ErrorsNameTheCulprit) {
  const std::pair<QByteArray, QByteArray> cases[] = {
      {"--server", "--server needs a value"},
      {"--user bob --colour red", "unknown option \"--colour\""},
      {"bob", "unknown option \"bob\""},
      {"--bot 2", "--bot needs --config FILE"},
      {"--config c.ini --bot 0", "--bot needs a bot number of 1 or more, not \"0\""},
      {"--config c.ini --bot two", "--bot needs a bot number of 1 or more, not \"two\""},
      {"--config c.ini --bot", "--bot needs a bot number"},
      {"--config", "--config needs a file name"},
      {"--config=", "--config needs a file name"},
      {"--debug=1", "--debug takes no value"},
      {"--use-realm=yes", "--use-realm takes no value"},
      {"--local-hashing=yes", "--local-hashing takes no value"},
      {"--simulate talk", "--simulate needs TYPE and MESSAGE"},
      {"--logon-timeout", "--logon-timeout needs a number of seconds"},
      {"--logon-timeout -1", "--logon-timeout needs a number of seconds (0 for no limit), not \"-1\""},
      {"--logon-timeout=soon", "--logon-timeout needs a number of seconds (0 for no limit), not \"soon\""},
      {"--version=2", "--version takes no value"},
      {"-x", "unknown option \"-x\""},
      {"--user bob extra", "unknown option \"extra\""},
  };
  for (const auto& [line, error] : cases) EXPECT_EQ(parse(line).error, error) << line.toStdString();
}

TEST(CliOptions, WhatALogonNeeds) {
  EXPECT_EQ(missingForLogon({}), "the chat server (--server), the account name (--user), the product code (--product)");
  ConnectionSettings s;
  s.Server = "x";
  s.Username = "u";
  s.Product = "RATS";
  EXPECT_EQ(missingForLogon(s), "");
}

struct ConfigFile : ::testing::Test {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("Config.ini"));
  void write(const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

TEST_F(ConfigFile, ReadsOneBotsSectionAndOptionsTakePrecedence) {
  write(
      "[1]\r\nServer=one.example\r\nUsername=first\r\n"
      "[2]\r\nCD-Key=KEY1\r\nServer=two.example\r\nProduct=PX2D\r\nPassword=secret\r\nusername=second\r\n"
      "Home Channel=Op Two\r\nRealm=Azure\r\nRealm Char=Zed\r\nLoD CD-Key=KEY2\r\nAnti-Idle=hi\r\n"
      "Connect to Realm=True\r\nBNLS Server=bnls.example\r\nProxy=socks5://127.0.0.1:1080\r\n");
  const BotConfig config = readBotConfig(path, 2);
  ASSERT_EQ(config.error, "");
  ConnectionSettings expected;
  expected.Server = "two.example";
  expected.BNLSServer = "bnls.example";
  expected.Username = "second";
  expected.Password = "secret";
  expected.Product = "PX2D";
  expected.CDKey = "KEY1";
  expected.LODKey = "KEY2";
  expected.HomeChannel = "Op Two";
  expected.Realm = "Azure";
  expected.Character = "Zed";
  expected.UseRealm = true;
  expected.Proxy = "socks5://127.0.0.1:1080";
  EXPECT_EQ(config.settings, expected);
  EXPECT_FALSE(config.passwordInKeyring);

  const ParsedOptions p = parseOptions({"--config", path.toLocal8Bit(), "--bot", "2", "--user", "third"});
  const ConnectionSettings merged = withOverrides(config.settings, p.options.settings);
  EXPECT_EQ(merged.Username, "third");
  EXPECT_EQ(merged.Server, "two.example");

  const BotConfig missing = readBotConfig(path, 7);
  EXPECT_EQ(missing.error, "");
  EXPECT_EQ(missing.settings, ConnectionSettings());
}

TEST_F(ConfigFile, UnreadableFileIsAnError) {
  EXPECT_EQ(readBotConfig(path, 1).error, "cannot read the settings file \"" + path.toLocal8Bit() + "\"");
  EXPECT_NE(readBotConfig(dir.path(), 1).error, "");
}

}  // namespace
