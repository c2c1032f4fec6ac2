// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/account_packets.h"
#include "bnet/account_replies.h"
#include "logon/end_logon.h"
#include "logon/enter_chat.h"
#include "logon/logon_outcome.h"
#include "logon/logon_replies.h"
#include "logon/password_hash.h"
#include "logon/realm_request.h"
#include "logon/refusal_texts.h"
#include "logon/warcraft3_requests.h"
#include "session/session.h"
#include "wire/byte_functions.h"
#include "wire/product_codes.h"

#include <quorvane/logon_failure.h>

namespace quorvane {

namespace {

enum LogonCode : qint32 { NoSuchAccount = 0, LogonFailed = 1, LoggedOn = 2, CreatingAccount = 3, AccountCreated = 4 };

bool logsOnToRealm(const Settings& settings) {
  const QByteArray& p = settings.Product;
  return settings.UseRealm && (p == product::LordOfDestruction || p == product::Diablo2);
}

QByteArray account(const Settings& settings) { return "\"" + settings.Username + "\""; }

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
  if (frame.size() < 8) return failOnUnexpectedReply(s, shortReply(0x3A, frame.size(), "its status"));
  switch (byteAt(frame, 4)) {
    case 0:
      if (!logsOnToRealm(s.settings)) logonNeedsNoMoreBNLS(s);
      if (!s.events.LogonEvent(LoggedOn)) return false;
      if (logsOnToRealm(s.settings))
        requestRealmList(s);
      else
        enterChat(s);
      return true;
    case 1: {
      const quint32 attempt = s.progress.attempt;
      if (!s.events.LogonEvent(NoSuchAccount)) return false;
      if (s.logon.creationAttempted)  // one creation per component
        return failLogon(s, attempt, logon_failure::AccountMissing,
                         "The account " + account(s.settings) + " does not exist, and it was not created.");
      if (!s.events.LogonEvent(CreatingAccount)) return false;
      startPasswordHash(s, HashCreation, s.settings.Password, false);
      s.logon.creationAttempted = true;
      return true;
    }
    case 2: {
      const quint32 attempt = s.progress.attempt;
      if (!s.events.LogonEvent(LogonFailed)) return false;
      endLogon(s);
      return failLogon(s, attempt, logon_failure::WrongPassword,
                       "The chat server refused the password of the account " + account(s.settings) + ".");
    }
    default: {
      // Some servers explain the status (a closed account, say) in the text after it.
      const QByteArray text = stringAt(frame, 8);
      QByteArray why =
          unknownReplyValue("the account logon (packet 0x3A)", "status", static_cast<quint32>(dwordAt(frame, 4)), 2);
      if (!text.isEmpty()) why += " The server adds \"" + text + "\".";
      return failOnUnexpectedReply(s, why);
    }
  }
}

// Status 1: created, and a logon with the password follows. Status 0: the
// server refused to create it (the name is taken or not allowed).
bool handleAccountCreated(Session& s, const QByteArray& frame) {
  const std::optional<bool> created = readAccountCreated(frame);
  if (!created) return failOnUnexpectedReply(s, shortReply(0x2A, frame.size(), "its result"));
  if (!*created)
    return failLogon(s, s.progress.attempt, logon_failure::AccountCreationFailed,
                     "The chat server refused to create the account " + account(s.settings) + ".");
  if (!s.events.LogonEvent(AccountCreated)) return false;
  startPasswordHash(s, HashLogon, s.settings.Password, true);
  return true;
}

// A changed password answers status 1; anything else is a refusal.
bool handlePasswordChanged(Session& s, const QByteArray& frame) {
  if (!frame.mid(4).contains('\x01')) {
    const quint32 attempt = s.progress.attempt;
    if (!s.events.PasswordChange(false)) return false;
    endLogon(s);
    return failLogon(s, attempt, logon_failure::PasswordChangeRefused,
                     "The chat server refused to change the password of the account " + account(s.settings) + ".");
  }
  s.settings.Password = s.settings.NewPassword;
  if (!s.events.PasswordChange(true)) return false;
  startPasswordHash(s, HashLogon, s.settings.Password, true);
  return true;
}

}  // namespace quorvane
