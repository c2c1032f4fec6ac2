// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keeper/clan_ranks.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>

#include <optional>

namespace cli {

// The fixed BNLS bot login every bot of the chat client uses.
inline const QByteArray kDefaultBNLSBotID = "r1mhokwwu";
inline const QByteArray kDefaultBNLSBotPassword = "wq3nxe8v";

// How long a logon may take unless --logon-timeout says otherwise, in seconds.
inline constexpr int kDefaultLogonTimeout = 60;
// How long lines read may wait without any of them leaving, once input has
// ended or reading has stopped for them, unless --send-timeout says otherwise.
inline constexpr int kDefaultSendTimeout = 30;
// Milliseconds between two logons to one server, unless --logon-spacing says otherwise.
inline constexpr int kDefaultLogonSpacing = 1500;

// A connection setting that an option sets.
enum class Setting {
  Server,
  BNLSServer,
  Username,
  Password,
  NewPassword,
  Product,
  CDKey,
  LODKey,
  HomeChannel,
  Realm,
  Character,
  UseRealm,
  BNLSBotID,
  BNLSBotPassword,
  LocalHashing,
  Proxy
};

// --copy-users FROM TO: each a file or a postgresql:// address.
struct CopyUsersRequest {
  QByteArray from;
  QByteArray to;
};

struct SimulateRequest {
  QByteArray type;
  QByteArray message;
  QByteArray username;
};

// What --keeper, --trigger, --greet and --clan-ranks ask for.
struct KeeperOptions {
  QByteArray file;  // the users database (a file or a postgresql:// address); empty: no keeper
  QByteArray trigger = ".";
  QByteArray greet;               // empty: no greeting
  keeper::ClanRankMap clanRanks;  // empty: clan ranks give no keeper rank
};

// What the command line asks for. Only the settings given on it are in
// `settings`, so they can take precedence over a settings file's section.
struct CliOptions {
  bool help = false;
  bool version = false;
  bool debug = false;
  bool stay = false;                        // keep the connection after standard input ends
  bool sendQueue = false;                   // lines wait their turn instead of flooding the server
  bool reconnect = false;                   // connect again after a lost connection (implies stay)
  int keepAlive = 0;                        // seconds between keep-alive packets; 0 sends none
  int logonTimeout = kDefaultLogonTimeout;  // seconds; 0: no limit
  int sendTimeout = kDefaultSendTimeout;    // seconds without progress before what waits is given up
  int logonSpacing = kDefaultLogonSpacing;  // milliseconds between logons to one server
  QMap<Setting, QByteArray> settings;
  QByteArray configFile;
  std::optional<int> bot;
  std::optional<SimulateRequest> simulate;
  std::optional<CopyUsersRequest> copyUsers;
  KeeperOptions keeper;    // --keeper also turns the send queue on
  QByteArrayList scripts;  // --script FILE, in the order given; also turns the send queue on
};

struct ParsedOptions {
  CliOptions options;
  QByteArray error;  // empty when the command line is valid
};

// Reads the arguments after the program name, byte-exact ("--name value" or
// "--name=value"). An unknown option, a missing value or a bad number is an
// error that names the culprit.
ParsedOptions parseOptions(const QByteArrayList& args);

}  // namespace cli
