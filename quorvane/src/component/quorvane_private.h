// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <quorvane/quorvane.h>

#include "component/event_relay.h"
#include "component/friends_and_clan.h"
#include "component/staying_online.h"
#include "session/session.h"

// What a Quorvane holds: the relay its events leave through and the session
// its protocol code works on. The relay comes first, so it outlives the session.
class QuorvanePrivate {
public:
  QuorvanePrivate(Quorvane& q, const quorvane::SocketFactory& factory) : q(q), relay(q), session(factory, relay) {}

  // The private part of a component, for the component's own code and its tests.
  static QuorvanePrivate& get(Quorvane& q) { return *q.d; }

  Quorvane& q;
  quorvane::EventRelay relay;
  quorvane::Session session;
  quorvane::StayingOnline online;
  quorvane::FriendWatch friendWatch;
};

namespace quorvane {

// The session of a component, for tests that set or read its state directly.
inline Session& sessionOf(Quorvane& q) { return QuorvanePrivate::get(q).session; }

}  // namespace quorvane
