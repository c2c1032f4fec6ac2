// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli_options.h"

#include <QByteArray>
#include <QMap>

class Quorvane;

namespace cli {

// Everything the console host copies into the component before it connects.
struct ConnectionSettings {
  QByteArray Server;
  QByteArray BNLSServer;  // empty: the component's default
  QByteArray Username;
  QByteArray Password;
  QByteArray NewPassword;  // non-empty: change the password on logon
  QByteArray Product;
  QByteArray CDKey;
  QByteArray LODKey;
  QByteArray HomeChannel;
  QByteArray Realm;
  QByteArray Character;
  bool UseRealm = false;
  bool LocalHashing = false;  // the component's default unless --local-hashing
  QByteArray BNLSBotID = kDefaultBNLSBotID;
  QByteArray BNLSBotPassword = kDefaultBNLSBotPassword;
  int LogonTimeout = kDefaultLogonTimeout;  // seconds; 0: no limit
  QByteArray Proxy;                         // socks5://[user:password@]host:port; empty: none

  friend bool operator==(const ConnectionSettings&, const ConnectionSettings&) = default;
};

// The settings given on the command line replace those of `base`.
ConnectionSettings withOverrides(ConnectionSettings base, const QMap<Setting, QByteArray>& overrides);

// What is missing for a logon to start ("" when nothing is).
QByteArray missingForLogon(const ConnectionSettings& s);

void applyTo(Quorvane& component, const ConnectionSettings& s);

}  // namespace cli
