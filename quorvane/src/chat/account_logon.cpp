#include <quorvane/quorvane.h>

#include "bnls/bnls_requests.h"
#include "bnls/password_hash.h"
#include "chat/end_logon.h"
#include "chat/enter_chat.h"
#include "chat/logon_replies.h"
#include "chat/session.h"
#include "realm/realm_request.h"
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
  s.buffer.InsertNonNTString("bnet");
  s.buffer.SendPacket(*s.wsBnet, 0x14);
  s.buffer.SendPacket(*s.wsBnet, 0x2D);
  if (s.settings.ChangePassword) {
    s.settings.ChangePassword = false;  // before anything is sent: a reconnect logs on normally
    startPasswordHash(s, HashChange, s.settings.Password, false);
  } else {
    startPasswordHash(s, HashLogon, s.settings.Password, true);
  }
}

void handleLogonResponse(Quorvane& q, Session& s, const QByteArray& frame) {
  if (frame.size() < 8) return;  // no status
  switch (byteAt(frame, 4)) {
    case 0:
      emit q.LogonEvent(LoggedOn);
      if (logsOnToRealm(s.settings))
        requestRealmList(s);
      else
        enterChat(s);
      break;
    case 1:
      emit q.LogonEvent(NoSuchAccount);
      if (s.logon.creationAttempted) break;  // one creation per component
      emit q.LogonEvent(CreatingAccount);
      startPasswordHash(s, HashCreation, s.settings.Password, false);
      s.logon.creationAttempted = true;
      break;
    case 2:
      emit q.LogonEvent(LogonFailed);
      endLogon(s);
      break;
    default:
      break;
  }
}

// The result is not read: a logon with the password follows either way.
void handleAccountCreated(Quorvane& q, Session& s) {
  emit q.LogonEvent(AccountCreated);
  startPasswordHash(s, HashLogon, s.settings.Password, true);
}

// A changed password answers status 1; anything else is a refusal.
void handlePasswordChanged(Quorvane& q, Session& s, const QByteArray& frame) {
  if (!frame.mid(4).contains('\x01')) {
    emit q.PasswordChange(false);
    endLogon(s);
    return;
  }
  s.settings.Password = s.settings.NewPassword;
  emit q.PasswordChange(true);
  startPasswordHash(s, HashLogon, s.settings.Password, true);
}

}  // namespace quorvane
