// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace dravel {

class INIFile;

// One bot's settings, as kept in its section of Config.ini (named after the bot
// number). Nothing is validated: the component reports what does not work.
struct BotSettings {
  QString Username;
  QString Password;
  QString Server;
  QString CDKey;
  QString Product;
  QString HomeChannel;
  QString Realm;
  QString AntiIdle;
  QString LoDCDKey;
  QString RealmChar;
  bool ConnectToRealm = false;
  bool DisplayTimestamp = false;
  bool EnterLeaveNotices = false;
  bool ReconnectOnDisc = false;
  bool WhisperWindow = false;
  bool DownloadAds = false;
  // Empty means the component's own default BNLS server.
  QString BNLSServer;
  // Passwords and CD-keys hashed on this machine, never sent to BNLS. On for
  // new bots and for sections written before the key existed.
  bool LocalHashing = true;
  // Each day's chat of the bot goes to a text file.
  bool ChatLogs = true;
  // The bot keeps its channel: its keeper acts on the shared users database,
  // answers commands that begin with Trigger and greets joining users with
  // Greet (empty: no greeting).
  bool Keeper = false;
  QString Trigger = QStringLiteral(".");
  QString Greet;
  // Keeper ranks for clan members without an entry of their own, as
  // "Chieftain 90, Shaman 70, Grunt 40, Peon 20" (empty: none).
  QString ClanRanks;
  // The bot connects when the program starts.
  bool ConnectOnStart = false;
  // socks5://[user:password@]host:port for the bot's three connections; empty: none.
  QString Proxy;
  // The password lives in the desktop keyring (Password is then empty, or
  // holds one still waiting to move there). Off by default, so that the file
  // stays whole for the programs that share it.
  bool PasswordInKeyring = false;
  // Each new line of the bot's chat view is said to screen readers, politely
  // (after what they are saying), while the bot is viewed.
  bool AnnounceLines = false;
  // A bot not shown is marked unread when one of its friends comes online.
  bool MarkUnreadFriendOnline = false;

  friend bool operator==(const BotSettings&, const BotSettings&) = default;
};

// Reads section n of the file named by ini.FileName (leaving ini.SectionName at n).
BotSettings LoadBotSettings(INIFile& ini, int n);

// Writes section n. A section not yet in the file is written whole, every key in
// the file's fixed order; in an existing one only the keys whose value differs
// from what the file holds (a missing key holding its default) are written, so
// every other line keeps its bytes, and a save that changes nothing writes
// nothing. Returns false, with the reason in *error, when the file could not be
// written.
bool SaveBotSettings(INIFile& ini, int n, const BotSettings& settings, QString* error = nullptr);

// True, False in any letter case, or a number (0 is false, any other true).
// Anything else, the empty text included, reads as false.
bool ParseIniBoolean(const QString& text);

// The 1-based image of the user list for a user on `product` (in reading order,
// as the chat events carry it) with the given user flags.
qint16 ProductIcon(const QByteArray& product, qint32 flags);

}  // namespace dravel
