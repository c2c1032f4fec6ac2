// SPDX-License-Identifier: GPL-3.0-or-later
#include "connection_settings.h"

#include <quorvane/quorvane.h>

namespace cli {

// Only the keys present in the map change s, and the rest keep the values read from the file.
// UseRealm and LocalHashing are flags: their presence sets true and the value is ignored, so an
// override can turn them on but never off.
ConnectionSettings withOverrides(ConnectionSettings s, const QMap<Setting, QByteArray>& overrides) {
  for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
    const QByteArray& v = it.value();
    switch (it.key()) {
      case Setting::Server: s.Server = v; break;
      case Setting::BNLSServer: s.BNLSServer = v; break;
      case Setting::Username: s.Username = v; break;
      case Setting::Password: s.Password = v; break;
      case Setting::NewPassword: s.NewPassword = v; break;
      case Setting::Product: s.Product = v; break;
      case Setting::CDKey: s.CDKey = v; break;
      case Setting::LODKey: s.LODKey = v; break;
      case Setting::HomeChannel: s.HomeChannel = v; break;
      case Setting::Realm: s.Realm = v; break;
      case Setting::Character: s.Character = v; break;
      case Setting::UseRealm: s.UseRealm = true; break;
      case Setting::LocalHashing: s.LocalHashing = true; break;
      case Setting::BNLSBotID: s.BNLSBotID = v; break;
      case Setting::BNLSBotPassword: s.BNLSBotPassword = v; break;
      case Setting::Proxy: s.Proxy = v; break;
    }
  }
  return s;
}

// Returns an empty array when all three are set. For example, a missing server and product give
// "the chat server (--server), the product code (--product)". No other setting is checked here.
QByteArray missingForLogon(const ConnectionSettings& s) {
  QByteArrayList missing;
  if (s.Server.isEmpty()) missing << "the chat server (--server)";
  if (s.Username.isEmpty()) missing << "the account name (--user)";
  if (s.Product.isEmpty()) missing << "the product code (--product)";
  return missing.join(", ");
}

// Every setting except the BNLS server is copied even when it is empty, so an earlier value on the
// component is overwritten.
void applyTo(Quorvane& c, const ConnectionSettings& s) {
  c.setBNLSBotID(s.BNLSBotID);
  c.setBNLSBotPassword(s.BNLSBotPassword);
  // An empty BNLS server leaves the component's own BNLS server as it was.
  if (!s.BNLSServer.isEmpty()) c.setBNLSServer(s.BNLSServer);
  c.setCDKey(s.CDKey);
  c.setLODKey(s.LODKey);
  c.setProduct(s.Product);
  c.setHomeChannel(s.HomeChannel);
  c.setPassword(s.Password);
  c.setNewPassword(s.NewPassword);
  // A password change is asked for exactly when a new password is given.
  c.setChangePassword(!s.NewPassword.isEmpty());
  c.setUsername(s.Username);
  c.setCharacter(s.Character);
  c.setRealm(s.Realm);
  c.setUseRealm(s.UseRealm);
  c.setLocalHashing(s.LocalHashing);
  c.setServer(s.Server);
  c.setLogonTimeout(s.LogonTimeout);
  c.setProxy(s.Proxy);
}

}  // namespace cli
