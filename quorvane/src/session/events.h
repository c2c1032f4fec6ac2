// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// The component's events as the logon raises them. A host may delete the
// component from inside any event, so each call returns whether the component
// still exists: on false the caller returns at once and touches nothing of the
// session, which is gone with it.
class Events {
public:
  virtual ~Events() = default;

  [[nodiscard]] virtual bool BNLSAuthEvent(bool Success) = 0;
  [[nodiscard]] virtual bool BNLSConnected() = 0;
  [[nodiscard]] virtual bool BNLSDataError(qint32 Message) = 0;
  [[nodiscard]] virtual bool BnetConnecting() = 0;
  [[nodiscard]] virtual bool RealmConnected() = 0;
  [[nodiscard]] virtual bool Debugger(const QByteArray& Message) = 0;
  [[nodiscard]] virtual bool PasswordChange(bool Success) = 0;
  [[nodiscard]] virtual bool LogonEvent(qint32 Message) = 0;
  [[nodiscard]] virtual bool VersionCheck(qint32 Message) = 0;
  [[nodiscard]] virtual bool LoggedOnAs(const QByteArray& Username, const QByteArray& Basename,
                                        const QByteArray& Statstring) = 0;
  [[nodiscard]] virtual bool LogonFailed(const QByteArray& Reason, const QByteArray& Description) = 0;
  [[nodiscard]] virtual bool SendQueueChanged(qint32 Waiting) = 0;

  // Whether a host listens to Debugger, so hex dumps are built only when needed.
  virtual bool debuggerListened() const = 0;
};

}  // namespace quorvane
