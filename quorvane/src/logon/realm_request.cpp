// SPDX-License-Identifier: LGPL-3.0-or-later
#include "logon/realm_request.h"

#include "bnet/realm_logon_packets.h"
#include "logon/logon_outcome.h"
#include "logon/password_hash.h"
#include "logon/refusal_texts.h"
#include "session/session.h"

#include <quorvane/logon_failure.h>

namespace quorvane {

namespace {

constexpr quint16 kRealmPort = 6112;
const QByteArray kRealmPassword = "mirelstu";

}  // namespace

void requestRealmList(Session& s) { sendRealmListRequest(s.buffer, *s.wsBnet); }

void handleRealmList(Session& s) { startPasswordHash(s, HashLogon, kRealmPassword, false); }

bool handleRealmLogonReply(Session& s, const QByteArray& frame) {
  const std::optional<RealmTicket> t = readRealmLogonReply(frame);
  if (!t) {
    const std::optional<quint32> refusal = readRealmLogonRefusal(frame);
    if (!refusal) return true;  // cut short: nothing to act on
    return failLogon(s, s.progress.attempt, logon_failure::RealmRefused, realmLogonRefusal(s.settings.Realm, *refusal));
  }
  logonNeedsNoMoreBNLS(s);
  LogonState& l = s.logon;
  l.realmValue1 = t->value1;
  l.realmValue2 = t->value2;
  l.realmAccount = t->account;
  s.wsRealm->close();
  s.realmIn.clear();  // nothing of an earlier realm connection belongs to this one
  s.wsRealm->connectTo(t->address, t->port ? t->port : kRealmPort);
  return true;
}

}  // namespace quorvane
