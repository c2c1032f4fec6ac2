// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <quorvane/quorvane.h>

#include "session/events.h"

#include <utility>

namespace quorvane {

// The one way out of the component: every public event is raised here, and
// every raise tells its caller whether the component outlived the host's
// handler. The relay belongs to the component and dies with it; on its way out
// it marks every raise still on the stack, so the code that raised them can
// return without touching freed memory.
class EventRelay final : public Events {
public:
  explicit EventRelay(Quorvane& q) : m_q(q) {}
  ~EventRelay() override;
  EventRelay(const EventRelay&) = delete;
  EventRelay& operator=(const EventRelay&) = delete;

  // On the stack around anything that may raise events indirectly (a Qt
  // signal relayed to the host): alive() turns false once the component is gone.
  class Guard {
  public:
    explicit Guard(EventRelay& relay) : m_relay(&relay), m_outer(relay.m_innermost) { relay.m_innermost = this; }
    ~Guard() {
      if (m_relay) m_relay->m_innermost = m_outer;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool alive() const { return m_relay != nullptr; }

  private:
    friend class EventRelay;
    EventRelay* m_relay;
    Guard* m_outer;
  };

  template <typename... Params, typename... Args>
  [[nodiscard]] bool raise(void (Quorvane::*signal)(Params...), Args&&... args) {
    Guard guard(*this);
    (m_q.*signal)(std::forward<Args>(args)...);
    return guard.alive();
  }

  bool BNLSAuthEvent(bool Success) override { return raise(&Quorvane::BNLSAuthEvent, Success); }
  bool BNLSConnected() override { return raise(&Quorvane::BNLSConnected); }
  bool BNLSDataError(qint32 Message) override { return raise(&Quorvane::BNLSDataError, Message); }
  bool BnetConnecting() override { return raise(&Quorvane::BnetConnecting); }
  bool RealmConnected() override { return raise(&Quorvane::RealmConnected); }
  bool Debugger(const QByteArray& Message) override { return raise(&Quorvane::Debugger, Message); }
  bool PasswordChange(bool Success) override { return raise(&Quorvane::PasswordChange, Success); }
  bool LogonEvent(qint32 Message) override { return raise(&Quorvane::LogonEvent, Message); }
  bool VersionCheck(qint32 Message) override { return raise(&Quorvane::VersionCheck, Message); }
  bool LoggedOnAs(const QByteArray& Username, const QByteArray& Basename, const QByteArray& Statstring) override {
    return raise(&Quorvane::LoggedOnAs, Username, Basename, Statstring);
  }
  bool LogonFailed(const QByteArray& Reason, const QByteArray& Description) override {
    return raise(&Quorvane::LogonFailed, Reason, Description);
  }
  bool SendQueueChanged(qint32 Waiting) override { return raise(&Quorvane::SendQueueChanged, Waiting); }
  bool debuggerListened() const override { return m_q.debuggerListened(); }

  // Whether an event is being raised right now (the component is then being
  // destroyed from inside a host's handler).
  bool raising() const { return m_innermost != nullptr; }

private:
  Quorvane& m_q;
  Guard* m_innermost = nullptr;
};

}  // namespace quorvane
