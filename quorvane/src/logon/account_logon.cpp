#include "bnet/account_packets.h"
#include "logon/end_logon.h"
#include "logon/enter_chat.h"
#include "logon/logon_replies.h"
#include "logon/password_hash.h"
#include "logon/realm_request.h"
#include "logon/warcraft3_requests.h"
#include "session/session.h"
#include "wire/byte_functions.h"
#include "wire/product_codes.h"

namespace quorvane {

namespace {

enum LogonCode : qint32 { NoSuchAccount = 0, LogonFailed = 1, LoggedOn = 2, CreatingAccount = 3, AccountCreated = 4 };

bool logsOnToRealm(const Settings& settings) {
  const QByteArray& p = settings.Product;
  return settings.UseRealm && (p == product::LordOfDestruction || p == product::Diablo2);
}

}  // namespace

// The version and CD-key check passed.
void startAccountLogon(Session& s) {
  if (s.settings.Product == product::Warcraft3) {
    requestLogonChallenge(s);
    return;
  }
  sendLogonPreamble(s.buffer, *s.wsBnet);
  if (s.settings.ChangePassword) {
    s.settings.ChangePassword = false;  // before anything is sent: a reconnect logs on normally
    startPasswordHash(s, HashChange, s.settings.Password, false);
  } else {
    startPasswordHash(s, HashLogon, s.settings.Password, true);
  }
}

bool handleLogonResponse(Session& s, const QByteArray& frame) {
  if (frame.size() < 8) return true;  // no status
  switch (byteAt(frame, 4)) {
    case 0:
      if (!s.events.LogonEvent(LoggedOn)) return false;
      if (logsOnToRealm(s.settings))
        requestRealmList(s);
      else
        enterChat(s);
      return true;
    case 1:
      if (!s.events.LogonEvent(NoSuchAccount)) return false;
      if (s.logon.creationAttempted) return true;  // one creation per component
      if (!s.events.LogonEvent(CreatingAccount)) return false;
      startPasswordHash(s, HashCreation, s.settings.Password, false);
      s.logon.creationAttempted = true;
      return true;
    case 2:
      if (!s.events.LogonEvent(LogonFailed)) return false;
      endLogon(s);
      return true;
    default:
      return true;
  }
}

// The result is not read: a logon with the password follows either way.
bool handleAccountCreated(Session& s) {
  if (!s.events.LogonEvent(AccountCreated)) return false;
  startPasswordHash(s, HashLogon, s.settings.Password, true);
  return true;
}

// A changed password answers status 1; anything else is a refusal.
bool handlePasswordChanged(Session& s, const QByteArray& frame) {
  if (!frame.mid(4).contains('\x01')) {
    if (!s.events.PasswordChange(false)) return false;
    endLogon(s);
    return true;
  }
  s.settings.Password = s.settings.NewPassword;
  if (!s.events.PasswordChange(true)) return false;
  startPasswordHash(s, HashLogon, s.settings.Password, true);
  return true;
}

}  // namespace quorvane
